/*
 * Checks where the decimal separator comes from: the locale variables on POSIX systems, the user's
 * regional settings on Windows. Both halves change the real setting through a guard object whose
 * destructor puts the old value back, even when an assertion ends the test early.
 * RegionalFormatSettings is tested for what it reads, and RefreshDefaultFormatSettings for
 * carrying that into DefaultFormatSettings, seen through FloatToStr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "FloatToStr.h"
#include "TFormatSettings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifndef _WIN32

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (int I = 0; I < 3; ++I) {
      const char* Value = std::getenv(Names[I]);
      if (Value != nullptr) Saved[I] = Value;
      // Each test starts with none of the three set, so the locale of the machine it runs on can't
      // decide the result.
      unsetenv(Names[I]);
    }
  }
  ~LocaleEnvironment() {
    for (int I = 0; I < 3; ++I) {
      // No value means the variable was not set, which is kept apart from set but empty.
      if (Saved[I]) {
        setenv(Names[I], Saved[I]->c_str(), 1);
      } else {
        unsetenv(Names[I]);
      }
    }
  }
  void Set(const char* Name, const char* Value) { setenv(Name, Value, 1); }

 private:
  // Saved uses the same indexes. A variable that Set changes must be listed here, or it is not put
  // back.
  static constexpr const char* Names[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::optional<std::string> Saved[3];
};

// A nullptr leaves the variable unset, while an empty string sets it to nothing;
// EmptyCountsAsUnset depends on the difference.
struct TCase {
  const char* Name;
  const char* LcAll;
  const char* LcNumeric;
  const char* Lang;
  const char* Separator;
};

class RegionalFormatSettingsTest : public testing::TestWithParam<TCase> {};

// Needs the de_DE.UTF-8 locale, which the tests build into LOCPATH
// (tests/CMakeLists.txt).
TEST_P(RegionalFormatSettingsTest, FollowsThePosixLocaleVariables) {
  const TCase& C = GetParam();
  LocaleEnvironment Environment;
  if (C.LcAll) Environment.Set("LC_ALL", C.LcAll);
  if (C.LcNumeric) Environment.Set("LC_NUMERIC", C.LcNumeric);
  if (C.Lang) Environment.Set("LANG", C.Lang);
  EXPECT_EQ(RegionalFormatSettings().DecimalSeparator, C.Separator);
}

// LC_ALL goes before LC_NUMERIC, and that before LANG: in LcAllWins, C beats the German LC_NUMERIC
// and gives a point. A name that is no known locale gives a point too.
INSTANTIATE_TEST_SUITE_P(
    Locales, RegionalFormatSettingsTest,
    testing::Values(TCase{"LcAll", "de_DE.UTF-8", nullptr, nullptr, ","},
                    TCase{"LcNumeric", nullptr, "de_DE.UTF-8", nullptr, ","},
                    TCase{"Lang", nullptr, nullptr, "de_DE.UTF-8", ","},
                    TCase{"LcAllWins", "C", "de_DE.UTF-8", nullptr, "."},
                    TCase{"LcNumericBeforeLang", nullptr, "C.UTF-8", "de_DE.UTF-8", "."},
                    TCase{"EmptyCountsAsUnset", "", "de_DE.UTF-8", nullptr, ","},
                    TCase{"UnknownLocale", "xx_XX.UTF-8", nullptr, nullptr, "."},
                    TCase{"PathAsLocale", "../../etc/passwd", nullptr, nullptr, "."},
                    TCase{"NoVariable", nullptr, nullptr, nullptr, "."}),
    [](const testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });

TEST(DefaultFormatSettings, RefreshReadsTheCurrentLocale) {
  const TFormatSettings Saved = DefaultFormatSettings;
  LocaleEnvironment Environment;
  Environment.Set("LC_ALL", "de_DE.UTF-8");
  RefreshDefaultFormatSettings();
  EXPECT_EQ(FloatToStr(26.56505117707799), "26,565051177078");
  // A second refresh with another locale shows that the variables are read anew each time, not
  // just once.
  Environment.Set("LC_ALL", "C");
  RefreshDefaultFormatSettings();
  EXPECT_EQ(FloatToStr(26.56505117707799), "26.565051177078");
  DefaultFormatSettings = Saved;
}

#else

// Changes the user's decimal separator for one test, as the control panel
// would, and puts the old one back.
class UserDecimalSeparator {
 public:
  UserDecimalSeparator() {
    wchar_t Buffer[16] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Buffer, 16);
    Saved = Buffer;
  }
  ~UserDecimalSeparator() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Saved.c_str()); }
  // False when Windows refuses the value; the tests assert on it, as they would otherwise compare
  // against the old separator.
  bool Set(const wchar_t* Value) {
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Value) != 0;
  }

 private:
  std::wstring Saved;
};

TEST(RegionalFormatSettings, FollowsTheUserDecimalSeparator) {
  UserDecimalSeparator Separator;
  ASSERT_TRUE(Separator.Set(L","));
  EXPECT_EQ(RegionalFormatSettings().DecimalSeparator, ",");
  // A separator outside ASCII also tests the conversion from the wide string Windows gives to the
  // narrow one in the settings.
  ASSERT_TRUE(Separator.Set(L"\u066B"));
  EXPECT_EQ(RegionalFormatSettings().DecimalSeparator, "\u066B");
  ASSERT_TRUE(Separator.Set(L"."));
  EXPECT_EQ(RegionalFormatSettings().DecimalSeparator, ".");
}

TEST(DefaultFormatSettings, RefreshReadsTheCurrentSettings) {
  const TFormatSettings Saved = DefaultFormatSettings;
  UserDecimalSeparator Separator;
  // If this fails, the test returns before DefaultFormatSettings has changed, so nothing is left
  // to put back.
  ASSERT_TRUE(Separator.Set(L","));
  RefreshDefaultFormatSettings();
  EXPECT_EQ(FloatToStr(26.56505117707799), "26,565051177078");
  DefaultFormatSettings = Saved;
}

#endif

}  // namespace
