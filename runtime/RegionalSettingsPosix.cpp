#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TFormatSettings.h"
#include "Utf.h"

namespace {

// The locale that POSIX says governs number formatting: LC_ALL, then
// LC_NUMERIC, then LANG, the first one set and not empty.
std::string NumericLocaleName() {
  for (const char* Name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* Value = std::getenv(Name);
    if (Value != nullptr && *Value != '\0') return Value;
  }
  return "C";
}

// nl_langinfo answers in the locale's own code set; convert to UTF-8.
std::string ToUtf8(std::string_view Text, const char* Codeset) {
  if (IsValidUtf8(Text) && (std::string_view(Codeset) == "UTF-8" || IsAscii(Text))) {
    return std::string(Text);
  }
  iconv_t Converter = iconv_open("UTF-8", Codeset);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value, (iconv_t)-1.
  if (Converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string In(Text), Out(4 * Text.size() + 4, '\0');
  char* Src = In.data();
  char* Dst = Out.data();
  size_t SrcLeft = In.size(), DstLeft = Out.size();
  const bool Ok = iconv(Converter, &Src, &SrcLeft, &Dst, &DstLeft) != static_cast<size_t>(-1);
  iconv_close(Converter);
  if (!Ok) return {};
  Out.resize(Out.size() - DstLeft);
  return Out;
}

}  // namespace

TFormatSettings RegionalFormatSettings() {
  TFormatSettings Settings;
  // newlocale rather than setlocale: reading the user's conventions must not
  // change how the C library formats numbers for the rest of the process.
  locale_t Locale =
      newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, NumericLocaleName().c_str(), nullptr);
  if (Locale == nullptr) return Settings;
  std::string Separator = ToUtf8(nl_langinfo_l(RADIXCHAR, Locale), nl_langinfo_l(CODESET, Locale));
  freelocale(Locale);
  if (!Separator.empty()) Settings.DecimalSeparator = std::move(Separator);
  return Settings;
}
