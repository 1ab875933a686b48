#include <gtest/gtest.h>

#include <string>

#include "FloatToStr.h"
#include "TFormatSettings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#endif

// Decimal separators that the regional settings can hold but that a plain
// "." or "," never exercises: the program must show a defined answer with
// each, and the reading of the settings must not fail.
namespace {

constexpr double Angle = 26.56505117707799;

// What DoIt shows once the default settings follow the regional ones.
std::string AnswerAfterRefresh() {
  const TFormatSettings Saved = DefaultFormatSettings;
  RefreshDefaultFormatSettings();
  std::string Answer = FloatToStr(Angle);
  DefaultFormatSettings = Saved;
  return Answer;
}

#ifndef _WIN32

// Sets one environment variable for a test and puts the old value back.
class TScopedVariable {
 public:
  TScopedVariable(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FSaved = Old;
    setenv(Name, Value.c_str(), 1);
  }
  ~TScopedVariable() {
    if (FSaved) {
      setenv(FName, FSaved->c_str(), 1);
    } else {
      unsetenv(FName);
    }
  }

 private:
  const char* FName;
  std::optional<std::string> FSaved;
};

struct TLocaleCase {
  const char* Name;
  const char* DecimalPoint;  // in localedef's <Uxxxx> notation
  const char* Charmap;
  // What the program then uses, as UTF-8; null where localedef decides
  // (see ExpectedSeparator).
  const char* Separator;
};

// Builds a locale with localedef in a directory of the test's own and makes
// it the user's through LOCPATH, as a user's own locale would be.
class OddLocaleTest : public testing::TestWithParam<TLocaleCase> {
 protected:
  void SetUp() override {
    const TLocaleCase& C = GetParam();
    char Template[] = "/tmp/qzv-locale-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    FDir = Template;
    std::ofstream(FDir / "odd") << "LC_CTYPE\ncopy \"i18n\"\nEND LC_CTYPE\n"
                                << "LC_NUMERIC\ndecimal_point \"" << C.DecimalPoint
                                << "\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
    FLocale = std::string("odd.") + C.Charmap;
    // -c: write the locale despite the warnings that the odd values give.
    const std::string Command = "localedef -c -i " + (FDir / "odd").string() + " -f " + C.Charmap +
                                " " + (FDir / FLocale).string() + " >/dev/null 2>&1";
    // Its status is 1 for those warnings; what it wrote is checked instead.
    ASSERT_NE(std::system(Command.c_str()), -1);
    ASSERT_TRUE(std::filesystem::exists(FDir / FLocale / "LC_NUMERIC"))
        << "localedef (package locales) did not build " << FLocale;
  }
  void TearDown() override {
    if (!FDir.empty()) std::filesystem::remove_all(FDir);
  }

  // A row's separator, or where localedef decides, the decimal point it
  // wrote ("." where it wrote none); such rows' points are ASCII, the same
  // bytes in every code set. Under the test's LOCPATH.
  std::string ExpectedSeparator() const {
    if (const char* Separator = GetParam().Separator) return Separator;
    const locale_t Built = newlocale(LC_NUMERIC_MASK, FLocale.c_str(), nullptr);
    if (Built == nullptr) return "(the built locale does not load)";
    std::string Point = nl_langinfo_l(RADIXCHAR, Built);
    freelocale(Built);
    return Point.empty() ? "." : Point;
  }

  std::filesystem::path FDir;
  std::string FLocale;
};

TEST_P(OddLocaleTest, GivesADefinedSeparatorAndAnswer) {
  const TScopedVariable LocPath("LOCPATH", FDir.string());
  const TScopedVariable LcAll("LC_ALL", FLocale);
  const std::string Separator = ExpectedSeparator();
  EXPECT_EQ(RegionalFormatSettings().DecimalSeparator, Separator);
  EXPECT_EQ(AnswerAfterRefresh(), "26" + Separator + "565051177078");
}

// As in the program, where Qt makes the user's locale the process's: the C
// library then formats numbers with its decimal point.
TEST_P(OddLocaleTest, AnswersTheSameUnderTheProcesssLocale) {
  const TScopedVariable LocPath("LOCPATH", FDir.string());
  const TScopedVariable LcAll("LC_ALL", FLocale);
  const std::string Separator = ExpectedSeparator();
  ASSERT_NE(std::setlocale(LC_NUMERIC, ""), nullptr);
  const std::string Answer = AnswerAfterRefresh();
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(Answer, "26" + Separator + "565051177078");
}

INSTANTIATE_TEST_SUITE_P(
    Separators, OddLocaleTest,
    testing::Values(TLocaleCase{"TwoBytes", "<U066B>", "UTF-8", "\u066B"},
                    TLocaleCase{"FourBytes", "<U0001F600>", "UTF-8", "\U0001F600"},
                    // The C library answers in the locale's code set, here one byte 0xB7.
                    TLocaleCase{"Latin1", "<U00B7>", "ISO-8859-1", "\u00B7"},
                    // Digits run together would read as another number.
                    TLocaleCase{"Empty", "", "UTF-8", "."},
                    // A separator the code set cannot hold: glibc 2.36's
                    // localedef leaves it out, 2.41's transliterates it
                    // (":-D"), which the program shows as it is.
                    TLocaleCase{"NotInTheCodeSet", "<U0001F600>", "ISO-8859-1", nullptr},
                    // The C library allows one character; localedef keeps "." instead.
                    TLocaleCase{"TwoCharacters", "<U002C><U002C>", "UTF-8", "."}),
    [](const testing::TestParamInfo<TLocaleCase>& Info) { return Info.param.Name; });

#else

// The user's decimal separator, set as the control panel does and put back
// afterwards.
class OddSeparatorTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t Buffer[64] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Buffer, 64), 0);
    FSaved = Buffer;
    ASSERT_TRUE(Set(L","));
  }
  void TearDown() override { Set(FSaved.c_str()); }
  static bool Set(const wchar_t* Value) {
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Value) != 0;
  }

  std::wstring FSaved;
};

TEST_F(OddSeparatorTest, OutsideTheBasicPlane) {
  // Two UTF-16 units, a surrogate pair: within the three that Windows allows.
  ASSERT_TRUE(Set(L"\U0001F600"));
  EXPECT_EQ(RegionalFormatSettings().DecimalSeparator, "\U0001F600");
  EXPECT_EQ(AnswerAfterRefresh(), "26\U0001F600565051177078");
}

TEST_F(OddSeparatorTest, EmptyGivesThePoint) {
  // Digits run together would read as another number.
  const bool Stored = Set(L"");
  EXPECT_EQ(RegionalFormatSettings().DecimalSeparator, Stored ? "." : ",");
}

// https://learn.microsoft.com/windows/win32/intl/locale-sdecimal: at most
// three characters. Windows refuses a longer one and keeps the old; Wine
// stores it. Either way the separator read is whole, or the default.
TEST_F(OddSeparatorTest, LongerThanWindowsAllows) {
  for (const std::wstring Long : {L"<se>", L"<a separator longer than any buffer>"}) {
    const std::string Utf8(Long.begin(), Long.end());
    const bool Stored = Set(Long.c_str());
    const DWORD Error = Stored ? 0 : GetLastError();
    const std::string Separator = RegionalFormatSettings().DecimalSeparator;
    if (Stored) {
      EXPECT_TRUE(Separator == Utf8 || Separator == ".") << Separator;
    } else {
      EXPECT_EQ(Error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      EXPECT_EQ(Separator, ",");
    }
    EXPECT_EQ(AnswerAfterRefresh(), "26" + Separator + "565051177078");
  }
}

#endif

}  // namespace
