#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The pixels of a window's client area, children included, as the window
// system has them on the screen, for comparing a window after a live change
// with a fresh start at the same setting.
struct TClientCapture {
  LONG Width = 0;
  LONG Height = 0;
  std::vector<uint32_t> Pixels;  // rows top down, 0x00RRGGBB

  static TClientCapture Of(HWND Window);
  // Written to and read from a file, to pass between processes; Read gives
  // an empty capture when the file is missing or short.
  bool Write(const std::wstring& Path) const;
  static TClientCapture Read(const std::wstring& Path);

  bool operator==(const TClientCapture&) const = default;
};

// How two captures differ, for the message of a failed comparison: the
// count of differing pixels and the rectangle that holds them all.
std::string Difference(const TClientCapture& A, const TClientCapture& B);
