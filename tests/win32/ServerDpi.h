#pragma once

#include <windows.h>

#include <cstdlib>

// The LogPixels that cmake/wine-run started this run's wineserver with
// (QZV_WINE_LOGPIXELS, which the win32 test preset and each entry of another
// DPI set). Wine 10 fixes each monitor's DPI when its server starts, so a
// LogPixels stored during a run reaches no new window there: the cases of a
// DPI run in the entry whose server started at it. 96, a new prefix's, when
// the run names none (the scaled window then checks that the screen is at it).
inline DWORD ServerLogPixels() {
  const char* Value = std::getenv("QZV_WINE_LOGPIXELS");
  return Value != nullptr ? static_cast<DWORD>(std::strtoul(Value, nullptr, 10)) : 96;
}
