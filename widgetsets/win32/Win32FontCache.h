#pragma once

#include <windows.h>

#include <map>
#include <utility>
#include <vector>

// The controls' font, the system's message font, made once for each DPI a
// form has been at.
class TWin32FontCache {
 public:
  TWin32FontCache() = default;
  TWin32FontCache(const TWin32FontCache&) = delete;
  TWin32FontCache& operator=(const TWin32FontCache&) = delete;
  // Moved, the fonts go with the cache; a cache moved onto releases its own.
  TWin32FontCache(TWin32FontCache&& Other) noexcept;
  TWin32FontCache& operator=(TWin32FontCache&& Other) noexcept;
  ~TWin32FontCache() { Release(); }

  // The font at Dpi, made Factor times as high where Factor is below 1 (a
  // form lowered to fit its work area); throws Exception when the system
  // gives none.
  HFONT ForDpi(UINT Dpi, double Factor = 1);
  // The user has chosen another message font: later calls make the new
  // one, as the control panel has stored it. The fonts made so far stay
  // valid for the controls that still have them, until Release.
  void Refresh();
  void Release();

 private:
  HFONT Find(UINT Dpi, LONG Height, const LOGFONTW& Font);

  // By DPI and the height made for a factor (0: the font's own).
  std::map<std::pair<UINT, LONG>, HFONT> FFonts;
  std::vector<HFONT> FRetired;
  bool FStored = false;
};
