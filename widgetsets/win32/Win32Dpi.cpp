/*
 * Answers DPI questions through a chain of system calls, newest first, each looked up at run time
 * so that an older Windows still starts the program. A window's DPI comes from the window, else
 * its monitor, else the system, else the screen's device context. Fonts, metrics and frames come
 * from a call that takes the DPI; where there is none, fonts and metrics are scaled from the
 * system DPI. Looked-up pointers are mostly kept in function statics, so each such search runs
 * once.
 */
#include "Win32Dpi.h"

#include <cstdint>
#include <string>

#include "Win32ProcAddress.h"

namespace {

// The handles of DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and of
// PROCESS_PER_MONITOR_DPI_AWARE, which Vista's headers lack.
// https://learn.microsoft.com/windows/win32/hidpi/dpi-awareness-context
const HANDLE PerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE PerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
constexpr int ProcessPerMonitorDpiAware = 2;
constexpr int MonitorEffectiveDpi = 0;

using TSetProcessDpiAwarenessContext = BOOL(WINAPI*)(HANDLE);
using TSetProcessDpiAwareness = HRESULT(WINAPI*)(int);
using TSetProcessDPIAware = BOOL(WINAPI*)();
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TGetDpiForSystem = UINT(WINAPI*)();
using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using TSystemParametersInfoForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

HMODULE User32() { return GetModuleHandleW(L"user32.dll"); }

// shcore.dll (Windows 8.1 on), from the system folder only.
HMODULE Shcore() {
  // Loaded on first use and not freed, so the pointers that callers keep in statics stay valid. A
  // failed load is kept as null too, and Win32ProcAddress then returns null.
  static const HMODULE Module = [] {
    wchar_t Folder[MAX_PATH] = {};
    const UINT Length = GetSystemDirectoryW(Folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a Length of MAX_PATH or
    // more means Folder holds no path.
    if (Length == 0 || Length >= MAX_PATH) return HMODULE{};
    return LoadLibraryW((std::wstring(Folder, Length) + L"\\shcore.dll").c_str());
  }();
  return Module;
}

UINT ScreenDpi() {
  HDC Screen = GetDC(nullptr);
  const int Dpi = Screen != nullptr ? GetDeviceCaps(Screen, LOGPIXELSY) : 96;
  if (Screen != nullptr) ReleaseDC(nullptr, Screen);
  // Never 0, because SystemDpi's result is a divisor in the scaling below.
  return Dpi > 0 ? static_cast<UINT>(Dpi) : 96;
}

UINT SystemDpi() {
  static const auto GetDpiForSystem =
      Win32ProcAddress<TGetDpiForSystem>(User32(), "GetDpiForSystem");
  return GetDpiForSystem != nullptr ? GetDpiForSystem() : ScreenDpi();
}

}  // namespace

namespace Win32Dpi {

void MakeProcessAware() {
  // https://learn.microsoft.com/windows/win32/hidpi/setting-the-default-dpi-awareness-for-a-process
  if (const auto Set = Win32ProcAddress<TSetProcessDpiAwarenessContext>(
          User32(), "SetProcessDpiAwarenessContext")) {
    // Access denied: the awareness is set already, as the first call set it.
    if (Set(PerMonitorAwareV2) || GetLastError() == ERROR_ACCESS_DENIED) return;
    // Where version 2 is unknown (Wine 8), version 1 through the same call
    // spares loading shcore.dll for it.
    if (Set(PerMonitorAware) || GetLastError() == ERROR_ACCESS_DENIED) return;
  }
  // Reached only when neither context was accepted. E_ACCESSDENIED means the awareness is already
  // set, so the older call is left out.
  if (const auto Set =
          Win32ProcAddress<TSetProcessDpiAwareness>(Shcore(), "SetProcessDpiAwareness")) {
    const HRESULT Result = Set(ProcessPerMonitorDpiAware);
    if (SUCCEEDED(Result) || Result == E_ACCESSDENIED) return;
  }
  if (const auto Set = Win32ProcAddress<TSetProcessDPIAware>(User32(), "SetProcessDPIAware")) Set();
}

UINT ForWindow(HWND Window) {
  if (Window == nullptr) return SystemDpi();
  static const auto GetDpiForWindow =
      Win32ProcAddress<TGetDpiForWindow>(User32(), "GetDpiForWindow");
  if (GetDpiForWindow != nullptr) {
    // GetDpiForWindow returns 0 for an invalid window, and the monitor is then asked instead.
    if (const UINT Dpi = GetDpiForWindow(Window)) return Dpi;
  }
  static const auto GetDpiForMonitor =
      Win32ProcAddress<TGetDpiForMonitor>(Shcore(), "GetDpiForMonitor");
  UINT X = 0, Y = 0;
  if (GetDpiForMonitor != nullptr &&
      SUCCEEDED(GetDpiForMonitor(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST),
                                 MonitorEffectiveDpi, &X, &Y)) &&
      Y > 0) {
    return Y;
  }
  return SystemDpi();
}

std::optional<LOGFONTW> MessageFont(UINT Dpi) {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof(Metrics);
  static const auto ForDpi =
      Win32ProcAddress<TSystemParametersInfoForDpi>(User32(), "SystemParametersInfoForDpi");
  // The metrics arrive already scaled to Dpi, so the font is returned as it is.
  if (ForDpi != nullptr && ForDpi(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0, Dpi)) {
    return Metrics.lfMessageFont;
  }
  // The system DPI's font, scaled.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0)) {
    return std::nullopt;
  }
  const UINT System = SystemDpi();
  // A height of -12 at a system DPI of 96 becomes -18 at 144; MulDiv rounds and keeps the sign,
  // which tells em height from cell height.
  if (Dpi != System) {
    Metrics.lfMessageFont.lfHeight =
        MulDiv(Metrics.lfMessageFont.lfHeight, static_cast<int>(Dpi), static_cast<int>(System));
  }
  return Metrics.lfMessageFont;
}

std::optional<LOGFONTW> StoredMessageFont(UINT Dpi) {
  LOGFONTW Font{};
  DWORD Size = sizeof(Font);
  // Only a binary value of exactly a LOGFONTW's size is taken, and a height of 0 is refused
  // because it would stay 0 at every DPI.
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop\\WindowMetrics", L"MessageFont",
                   RRF_RT_REG_BINARY, nullptr, &Font, &Size) != ERROR_SUCCESS ||
      Size != sizeof(Font) || Font.lfHeight == 0) {
    return std::nullopt;
  }
  // The bytes come from the registry, which does not ensure that the name ends in a null.
  Font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  Font.lfHeight = MulDiv(Font.lfHeight, static_cast<int>(Dpi), 96);
  return Font;
}

int SystemMetric(int Index, UINT Dpi) {
  static const auto ForDpi =
      Win32ProcAddress<TGetSystemMetricsForDpi>(User32(), "GetSystemMetricsForDpi");
  if (ForDpi != nullptr) return ForDpi(Index, Dpi);
  // A metric of 16 at a system DPI of 96 gives 24 at 144.
  return MulDiv(GetSystemMetrics(Index), static_cast<int>(Dpi), static_cast<int>(SystemDpi()));
}

RECT FrameAround(RECT Client, DWORD Style, DWORD ExStyle, UINT Dpi) {
  static const auto ForDpi =
      Win32ProcAddress<TAdjustWindowRectExForDpi>(User32(), "AdjustWindowRectExForDpi");
  // The fallback takes no DPI, so its frame does not follow Dpi. FALSE means that the window has
  // no menu bar.
  if (ForDpi == nullptr || !ForDpi(&Client, Style, FALSE, ExStyle, Dpi)) {
    AdjustWindowRectEx(&Client, Style, FALSE, ExStyle);
  }
  return Client;
}

std::optional<RECT> SuggestedFrame(LPARAM LParam) {
  // Another process can send the message with any number in LParam.
  const auto* Address = reinterpret_cast<const void*>(LParam);
  MEMORY_BASIC_INFORMATION Region{};
  // Asks the system about the page before anything is read from it; uncommitted, guard and
  // no-access pages are refused.
  if (Address == nullptr || VirtualQuery(Address, &Region, sizeof(Region)) == 0 ||
      Region.State != MEM_COMMIT || (Region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) {
    return std::nullopt;
  }
  constexpr DWORD Readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                             PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  const auto End = reinterpret_cast<uintptr_t>(Region.BaseAddress) + Region.RegionSize;
  // The whole RECT must lie inside the region: with End at 0x11000 and 16 bytes to read, 0x10FF0
  // is the last address accepted.
  if ((Region.Protect & Readable) == 0 || static_cast<uintptr_t>(LParam) > End - sizeof(RECT)) {
    return std::nullopt;
  }
  RECT Frame{};
  CopyMemory(&Frame, Address, sizeof(Frame));
  const RECT Screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // In 64 bits, since the edges can be any numbers: a right of 2147483647 and a left of -1 would
  // overflow a 32-bit difference.
  const int64_t Width = int64_t{Frame.right} - Frame.left;
  const int64_t Height = int64_t{Frame.bottom} - Frame.top;
  RECT Shown{};
  if (Width <= 0 || Height <= 0 || Width > Screen.right - Screen.left ||
      Height > Screen.bottom - Screen.top || !IntersectRect(&Shown, &Frame, &Screen)) {
    return std::nullopt;
  }
  // The frame as suggested, not Shown: it may reach partly beyond the screen.
  return Frame;
}

HICON LoadIconAt(HINSTANCE Instance, const wchar_t* Name, int WidthMetric, UINT Dpi) {
  const int Width = SystemMetric(WidthMetric, Dpi);
  // Relies on each Y metric being numbered one above its X metric, as SM_CYICON (12) is above
  // SM_CXICON (11).
  const int Height = SystemMetric(WidthMetric + 1, Dpi);
  // Loaded without LR_SHARED, so each call makes an icon of its own that DestroyIcon may release.
  return static_cast<HICON>(LoadImageW(Instance, Name, IMAGE_ICON, Width, Height, 0));
}

}  // namespace Win32Dpi
