#include "Win32FontCache.h"

#include <string>
#include <utility>

#include "Exception.h"
#include "Win32Dpi.h"
#include "Win32Error.h"

TWin32FontCache::TWin32FontCache(TWin32FontCache&& Other) noexcept
    : FFonts(std::move(Other.FFonts)),
      FRetired(std::move(Other.FRetired)),
      FStored(Other.FStored) {
  Other.FFonts.clear();
  Other.FRetired.clear();
}

TWin32FontCache& TWin32FontCache::operator=(TWin32FontCache&& Other) noexcept {
  if (this == &Other) return *this;
  Release();
  FFonts = std::move(Other.FFonts);
  FRetired = std::move(Other.FRetired);
  FStored = Other.FStored;
  Other.FFonts.clear();
  Other.FRetired.clear();
  return *this;
}

HFONT TWin32FontCache::ForDpi(UINT Dpi) {
  if (const auto Found = FFonts.find(Dpi); Found != FFonts.end()) return Found->second;
  std::optional<LOGFONTW> Font;
  if (FStored) Font = Win32Dpi::StoredMessageFont(Dpi);
  if (!Font) Font = Win32Dpi::MessageFont(Dpi);
  if (!Font) {
    throw Exception(LastErrorText("reading the system's message font"));
  }
  HFONT Made = CreateFontIndirectW(&*Font);
  if (Made == nullptr) throw Exception("CreateFontIndirectW failed");
  try {
    FFonts.emplace(Dpi, Made);
  } catch (...) {
    DeleteObject(Made);
    throw;
  }
  return Made;
}

void TWin32FontCache::Refresh() {
  for (const auto& [Dpi, Font] : FFonts) FRetired.push_back(Font);
  FFonts.clear();
  FStored = true;
}

void TWin32FontCache::Release() {
  for (const auto& [Dpi, Font] : FFonts) DeleteObject(Font);
  FFonts.clear();
  for (HFONT Font : FRetired) DeleteObject(Font);
  FRetired.clear();
}
