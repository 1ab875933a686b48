/*
 * Creates and owns the font handles that controls use, keyed by DPI and height. ForDpi gets the
 * unscaled font first and derives a lowered one from it; both are stored through Find. Refresh
 * moves the handles to a retired list instead of deleting them, and Release deletes both lists, so
 * it must wait until no control uses the fonts.
 */
#include "Win32FontCache.h"

#include <cmath>
#include <string>
#include <utility>

#include "Exception.h"
#include "Win32Dpi.h"
#include "Win32Error.h"

TWin32FontCache::TWin32FontCache(TWin32FontCache&& Other) noexcept
    : FFonts(std::move(Other.FFonts)), FRetired(std::move(Other.FRetired)), FStored(Other.FStored) {
  // Two caches holding the same handles would delete them twice.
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

HFONT TWin32FontCache::ForDpi(UINT Dpi, double Factor) {
  HFONT Own = nullptr;
  if (const auto Found = FFonts.find({Dpi, 0}); Found != FFonts.end()) {
    Own = Found->second;
  } else {
    std::optional<LOGFONTW> Font;
    if (FStored) Font = Win32Dpi::StoredMessageFont(Dpi);
    if (!Font) Font = Win32Dpi::MessageFont(Dpi);
    if (!Font) {
      throw Exception(LastErrorText("reading the system's message font"));
    }
    Own = Find(Dpi, 0, *Font);
  }
  if (Factor >= 1) return Own;
  LOGFONTW Font{};
  if (GetObjectW(Own, sizeof(Font), &Font) == 0) throw Exception("GetObjectW failed on a font");
  // A height of -15 with Factor 0.9 gives -13.5, rounded away from zero to -14; factors that round
  // alike share one font.
  auto Height = static_cast<LONG>(std::lround(Font.lfHeight * Factor));
  // Height 0 would request a default size and match the key of the unscaled font.
  if (Height == 0) Height = Font.lfHeight < 0 ? -1 : 1;
  Font.lfHeight = Height;
  return Find(Dpi, Height, Font);
}

HFONT TWin32FontCache::Find(UINT Dpi, LONG Height, const LOGFONTW& Font) {
  if (const auto Found = FFonts.find({Dpi, Height}); Found != FFonts.end()) return Found->second;
  HFONT Made = CreateFontIndirectW(&Font);
  if (Made == nullptr) throw Exception("CreateFontIndirectW failed");
  // Until the map holds the handle nothing else owns it, so a failed insertion has to delete it.
  try {
    FFonts.emplace(std::pair{Dpi, Height}, Made);
  } catch (...) {
    DeleteObject(Made);
    throw;
  }
  return Made;
}

void TWin32FontCache::Refresh() {
  for (const auto& [Key, Font] : FFonts) FRetired.push_back(Font);
  FFonts.clear();
  FStored = true;
}

void TWin32FontCache::Release() {
  for (const auto& [Key, Font] : FFonts) DeleteObject(Font);
  FFonts.clear();
  for (HFONT Font : FRetired) DeleteObject(Font);
  FRetired.clear();
}
