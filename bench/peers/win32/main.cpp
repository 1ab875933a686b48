// The QZV417 window written straight against Win32, as the yardstick for the
// Windows build.
#include <windows.h>

#include "../answer.h"
#include "StartupTrace.h"

namespace {

// WM_COMMAND carries these ids in the low word of wp, and GetDlgItem finds the answer label by its
// own. The edits take 10 to 15, clear of them.
enum : int { kQuit = 1, kDoIt = 2, kAnswer = 3 };
// Must be set before the form is created: WM_CREATE runs inside CreateWindowExW, and Child and Fit
// already use it there.
HFONT font;

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD ex_style, int x,
           int y, int w, int h, int id) {
  // For a child window the menu argument holds the control's id, hence the casts.
  HWND c = CreateWindowExW(ex_style, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

// A static control does not size to its text; this does what an auto-sized
// label does.
void Fit(HWND label) {
  wchar_t text[64];
  int n = GetWindowTextW(label, text, 64);
  HDC dc = GetDC(label);
  // The measurement uses the font selected into dc, not the one the control was given by
  // WM_SETFONT. The old font goes back before dc is released.
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size;
  GetTextExtentPoint32W(dc, text, n, &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

void Label(HWND parent, const wchar_t* text, int x, int y, int id) {
  Fit(Child(parent, L"STATIC", text, SS_LEFT, 0, x, y, 0, 0, id));
}

LRESULT CALLBACK FormProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    // Created in tab order: Quit, the six edits, DoIt; then the labels.
    Child(wnd, L"BUTTON", L"&Quit", WS_TABSTOP | BS_PUSHBUTTON, 0, 160, 64, 75, 25, kQuit);
    const wchar_t* texts[] = {L"70", L"30", L"10", L"20", L"40", L"50"};
    for (int i = 0; i < 6; i++)
      Child(wnd, L"EDIT", texts[i], WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 8 + 64 * (i % 2),
            8 + 37 * (i / 2), 48, 23, 10 + i);
    Child(wnd, L"BUTTON", L"DoIt", WS_TABSTOP | BS_PUSHBUTTON, 0, 160, 24, 75, 25, kDoIt);
    Label(wnd, L"Answer is: ", 8, 112, 0);
    Label(wnd, L"----", 80, 112, kAnswer);
    return 0;
  }
  // Edits send WM_COMMAND too, for focus and text changes; the high word keeps those out.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    if (LOWORD(wp) == kQuit) DestroyWindow(wnd);
    if (LOWORD(wp) == kDoIt) {
      HWND answer = GetDlgItem(wnd, kAnswer);
      SetWindowTextA(answer, peer_answer());
      Fit(answer);
    }
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (msg == WM_PAINT) {
    // The step ours marks after its UpdateWindow: the form's own first
    // paint, the controls' still to come.
    static bool painted = false;
    // The default procedure does the painting, so the mark has to come after it.
    LRESULT result = DefWindowProcW(wnd, msg, wp, lp);
    if (!painted) StartupTrace("first-paint");
    painted = true;
    return result;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
  StartupTrace("wWinMain");
  NONCLIENTMETRICSW metrics = {sizeof metrics};
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  font = CreateFontIndirectW(&metrics.lfMessageFont);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = FormProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"QZV417Peer";
  RegisterClassW(&wc);
  StartupTrace("class-registration");
  DWORD style = WS_OVERLAPPEDWINDOW;
  RECT r = {0, 0, 265, 140};
  // 265 by 140 is the client area. The call grows r outwards by the frame and caption, which makes
  // left and top negative, so the outer size is taken as differences.
  AdjustWindowRect(&r, style, FALSE);
  HWND form = CreateWindowExW(0, wc.lpszClassName, L"QZV417, vers 07 Oct 17", style, 567, 285,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, inst, nullptr);
  StartupTrace("controls-created");
  ShowWindow(form, show);
  StartupTrace("show");

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Handles Tab and mnemonics such as Alt+Q. A message it takes has already been processed and
    // must not be dispatched again.
    if (IsDialogMessageW(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
