#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "TFormatSettings.h"
#include "Utf.h"

namespace {

// The locale that POSIX says governs number formatting: LC_ALL, then
// LC_NUMERIC, then LANG, the first one set and not empty.
std::string NumericLocaleName() {
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// nl_langinfo answers in the locale's own code set; convert to UTF-8.
std::string ToUtf8(std::string_view text, const char* codeset) {
  if (IsValidUtf8(text) && (std::string_view(codeset) == "UTF-8" || IsAscii(text))) {
    return std::string(text);
  }
  iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(text), out(4 * text.size() + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return {};
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

TFormatSettings RegionalFormatSettings() {
  TFormatSettings settings;
  // newlocale rather than setlocale: reading the user's conventions must not
  // change how the C library formats numbers for the rest of the process.
  locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, NumericLocaleName().c_str(), nullptr);
  if (loc == nullptr) return settings;
  std::string separator = ToUtf8(nl_langinfo_l(RADIXCHAR, loc), nl_langinfo_l(CODESET, loc));
  freelocale(loc);
  if (!separator.empty()) settings.DecimalSeparator = std::move(separator);
  return settings;
}
