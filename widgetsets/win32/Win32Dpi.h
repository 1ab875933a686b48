#pragma once

#include <windows.h>

#include <optional>

// DPI on every Windows from Vista on. The calls newer than Vista's
// (per-monitor awareness, DPI of a window or monitor, metrics for a DPI) are
// looked up at run time; where one is missing, the older way stands in.
namespace Win32Dpi {

// https://learn.microsoft.com/windows/win32/hidpi/wm-dpichanged
constexpr UINT WM_DPICHANGED_MESSAGE = 0x02E0;

// Whether a display may have Dpi: Windows' scales run from 50 % to 1000 %.
constexpr bool IsDisplayDpi(UINT Dpi) { return Dpi >= 48 && Dpi <= 960; }

// The frame that WM_DPICHANGED suggests at LParam, when LParam points at
// readable memory of this process and the frame is one a screen can show:
// not empty, no larger than the virtual screen, and on it.
std::optional<RECT> SuggestedFrame(LPARAM LParam);

// Makes the process per-monitor DPI aware (version 2 where Windows has it,
// else version 1, else system aware), so that Windows does not stretch its
// windows. Call before the process has a window.
void MakeProcessAware();

// The DPI of the monitor a window is on; for none, the system's.
UINT ForWindow(HWND Window);

// The system's message font at Dpi; none when the system has none to give
// (GetLastError says why).
std::optional<LOGFONTW> MessageFont(UINT Dpi);

// The message font where the control panel keeps it (at 96 DPI), when it
// is there. Wine 8 keeps the system's metrics for the life of a process, so
// a running one sees another process's change only here.
std::optional<LOGFONTW> StoredMessageFont(UINT Dpi);

// GetSystemMetrics(Index) at Dpi.
int SystemMetric(int Index, UINT Dpi);

// Client grown by the frame of a window of Style and ExStyle at Dpi.
RECT FrameAround(RECT Client, DWORD Style, DWORD ExStyle, UINT Dpi);

// The icon resource Name at the size of the metric pair (SM_CXSMICON or
// SM_CXICON and the Y metric after it) at Dpi; null when there is none.
// The caller destroys it.
HICON LoadIconAt(HINSTANCE Instance, const wchar_t* Name, int WidthMetric, UINT Dpi);

}  // namespace Win32Dpi
