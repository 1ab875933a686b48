#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "NativeInput.h"
#include "TApplication.h"
#include "TForm.h"
#include "TWin32WidgetSet.h"
#include "Utf.h"

// Input goes through the thread's message queue and the widget set's own
// message loop, so IsDialogMessageW sees keys as it sees a user's. What is
// shown is read back with the window manager's own queries.

namespace {

TWin32WidgetSet& Win32() { return static_cast<TWin32WidgetSet&>(WidgetSet()); }

HWND WindowOf(const TControl& Control) {
  if (!Control.HandleAllocated()) {
    throw std::logic_error("the control " + Control.Name() + " has no window");
  }
  return Control.Handle()->Window;
}

std::string WindowText(HWND Window) {
  std::u16string Text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, u'\0');
  const int Length = GetWindowTextW(Window, reinterpret_cast<wchar_t*>(Text.data()),
                                    static_cast<int>(Text.size()));
  Text.resize(static_cast<size_t>(Length));
  return Utf16ToUtf8(Text);
}

struct TKey {
  UINT VirtualKey;
  bool Shift;
  // Enter on the keypad is Return with the extended-key flag.
  bool Extended = false;
};

TKey KeyFor(std::string_view Key) {
  if (Key == "Tab") return {VK_TAB, false};
  if (Key == "Return") return {VK_RETURN, false};
  if (Key == "KP_Enter") return {VK_RETURN, false, true};
  if (Key == "Escape") return {VK_ESCAPE, false};
  if (Key == "Space") return {VK_SPACE, false};
  if (Key.size() == 1 && Key[0] > ' ' && Key[0] < 0x7F) {
    const SHORT Scan = VkKeyScanW(static_cast<wchar_t>(Key[0]));
    if (Scan != -1) return {LOBYTE(Scan), (HIBYTE(Scan) & 1) != 0};
  }
  throw std::invalid_argument("no key " + std::string(Key));
}

struct TBoxSearch {
  DWORD Process = GetCurrentProcessId();
  HWND Found = nullptr;
};

BOOL CALLBACK FindBoxProc(HWND Window, LPARAM Param) {
  auto& Search = *reinterpret_cast<TBoxSearch*>(Param);
  DWORD Process = 0;
  GetWindowThreadProcessId(Window, &Process);
  wchar_t Class[16] = {};
  GetClassNameW(Window, Class, 16);
  if (Process == Search.Process && lstrcmpW(Class, L"#32770") == 0 && IsWindowVisible(Window)) {
    Search.Found = Window;
    return FALSE;
  }
  return TRUE;
}

// The message box of this process that is showing now, if any. Its class is
// the dialog class, #32770.
HWND FindMessageBox() {
  TBoxSearch Search;
  EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&Search));
  return Search.Found;
}

// The message of a message box: the text of its one static control that
// has text (the icon is a static control too, without).
std::string MessageBoxText(HWND Box) {
  std::string Text;
  for (HWND Child = GetWindow(Box, GW_CHILD); Child != nullptr;
       Child = GetWindow(Child, GW_HWNDNEXT)) {
    wchar_t Class[16] = {};
    GetClassNameW(Child, Class, 16);
    if (lstrcmpiW(Class, L"Static") == 0 && GetWindowTextLengthW(Child) > 0) {
      Text = WindowText(Child);
      break;
    }
  }
  return Text;
}

// Wine's X11 driver shows a top-level window in an X window of its own and
// names it in this property of the window.
constexpr const wchar_t* XWindowProperty = L"__wine_x11_whole_window";

// Presses Return in the message box as the user does, through the X server,
// and waits until the box has closed (Closed set). The key goes in once the
// X server has given the box the input focus, so that it reaches the program
// after the focus events of the box's showing, as a user's key does. A key
// put into the thread's queue instead (a posted BM_CLICK) could close the
// box before those events arrived; Wine's X11 driver then takes the form's
// late FocusOut, with the X focus on no window of Wine's, for the user
// switching to another program, and leaves no window of this one active.
// Wine runs a Unix program given by its path, and does not wait for it. An
// empty result is success; otherwise it says what went wrong.
std::string PressReturnThroughTheXServer(HWND Box, const std::atomic<bool>& Closed) {
  const auto Window = reinterpret_cast<uintptr_t>(GetPropW(Box, XWindowProperty));
  if (Window == 0) return "the message box has no X window: not under Wine's X11 driver";
  // Until the X server has mapped the box, it refuses to focus it.
  std::wstring Line = L"/bin/sh -c \"for i in $(seq 500); do xdotool windowfocus --sync " +
                      std::to_wstring(Window) +
                      L" 2>/dev/null && exec xdotool key Return; sleep 0.01; done\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                      &Process)) {
    return "xdotool could not be started";
  }
  if (Process.hProcess != nullptr) CloseHandle(Process.hProcess);
  if (Process.hThread != nullptr) CloseHandle(Process.hThread);
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Closed) {
    if (std::chrono::steady_clock::now() > Deadline) {
      return "the message box did not close on Return pressed through the X server within 10 s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

}  // namespace

namespace NativeInput {

void ProcessEvents() { Application->ProcessMessages(); }

void Click(TControl& Control) {
  HWND Window = WindowOf(Control);
  RECT Client{};
  GetClientRect(Window, &Client);
  const LPARAM Middle =
      MAKELPARAM((Client.right - Client.left) / 2, (Client.bottom - Client.top) / 2);
  PostMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, Middle);
  PostMessageW(Window, WM_LBUTTONUP, 0, Middle);
  ProcessEvents();
}

void PressKey(TForm& Form, std::string_view Key, bool Alt) {
  const TKey K = KeyFor(Key);
  HWND FormWindow = WindowOf(Form);
  HWND Target = GetFocus();
  if (Target == nullptr || (Target != FormWindow && !IsChild(FormWindow, Target))) {
    Target = FormWindow;
  }
  // Posted keys leave the keyboard state as it is; TranslateMessage and the
  // controls read Shift and Alt from it, so it says they are held meanwhile.
  std::array<BYTE, 256> Saved{};
  GetKeyboardState(Saved.data());
  std::array<BYTE, 256> Held = Saved;
  if (K.Shift) Held[VK_SHIFT] = Held[VK_LSHIFT] = 0x80;
  if (Alt) Held[VK_MENU] = Held[VK_LMENU] = 0x80;
  SetKeyboardState(Held.data());

  const UINT Scan = MapVirtualKeyW(K.VirtualKey, MAPVK_VK_TO_VSC);
  // https://learn.microsoft.com/windows/win32/inputdev/about-keyboard-input#keystroke-message-flags
  const LPARAM Down =
      1 | static_cast<LPARAM>(Scan << 16) | (K.Extended ? 1 << 24 : 0) | (Alt ? 1 << 29 : 0);
  const LPARAM Up = Down | static_cast<LPARAM>(3u << 30);
  PostMessageW(Target, Alt ? WM_SYSKEYDOWN : WM_KEYDOWN, K.VirtualKey, Down);
  PostMessageW(Target, Alt ? WM_SYSKEYUP : WM_KEYUP, K.VirtualKey, Up);
  ProcessEvents();
  SetKeyboardState(Saved.data());
}

void ReplaceText(TControl& Control, std::string_view Text) {
  HWND Window = WindowOf(Control);
  const std::u16string Wide = Utf8ToUtf16(Text);
  SendMessageW(Window, EM_SETSEL, 0, -1);
  SendMessageW(Window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide.c_str()));
  ProcessEvents();
}

void Paste(TControl& Control, std::string_view Text) {
  HWND Window = WindowOf(Control);
  const std::u16string Wide = Utf8ToUtf16(Text);
  const size_t Bytes = (Wide.size() + 1) * sizeof(char16_t);
  HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Bytes);
  if (Memory == nullptr) throw std::runtime_error("GlobalAlloc failed");
  std::memcpy(GlobalLock(Memory), Wide.c_str(), Bytes);
  GlobalUnlock(Memory);
  if (!OpenClipboard(Window)) {
    GlobalFree(Memory);
    throw std::runtime_error("OpenClipboard failed");
  }
  EmptyClipboard();
  // The clipboard owns the memory from here on.
  if (SetClipboardData(CF_UNICODETEXT, Memory) == nullptr) GlobalFree(Memory);
  CloseClipboard();
  SetFocus(Window);
  SendMessageW(Window, EM_SETSEL, 0, -1);
  // What the edit's Ctrl+V and its context menu's Paste send.
  SendMessageW(Window, WM_PASTE, 0, 0);
  ProcessEvents();
}

void ActivateAnotherWindowAndBack(TForm& Form) {
  HWND Other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                               100, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(Other);
  SetActiveWindow(Other);
  ProcessEvents();
  if (GetActiveWindow() != Other) {
    DestroyWindow(Other);
    throw std::runtime_error("the other window did not become active");
  }
  SetActiveWindow(WindowOf(Form));
  SetForegroundWindow(WindowOf(Form));
  ProcessEvents();
  DestroyWindow(Other);
  ProcessEvents();
}

std::string DisplayedText(TControl& Control) { return WindowText(WindowOf(Control)); }

TRect NativeBounds(TControl& Control) {
  HWND Window = WindowOf(Control);
  RECT Frame{};
  GetWindowRect(Window, &Frame);
  if (Control.Parent() == nullptr) {
    RECT Client{};
    GetClientRect(Window, &Client);
    return {Frame.left, Frame.top, Client.right, Client.bottom};
  }
  MapWindowPoints(HWND_DESKTOP, GetParent(Window), reinterpret_cast<POINT*>(&Frame), 2);
  return {Frame.left, Frame.top, Frame.right - Frame.left, Frame.bottom - Frame.top};
}

int32_t TextWidth(TControl& Control) {
  HWND Window = WindowOf(Control);
  const std::u16string Text = Utf8ToUtf16(WindowText(Window));
  HDC Context = GetDC(Window);
  HGDIOBJ Previous =
      SelectObject(Context, reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)));
  SIZE Size{};
  GetTextExtentPoint32W(Context, reinterpret_cast<const wchar_t*>(Text.c_str()),
                        static_cast<int>(Text.size()), &Size);
  SelectObject(Context, Previous);
  ReleaseDC(Window, Context);
  return Size.cx;
}

// What the window answers when a sizing asks, less its frame.
TSize MinClientSize(TForm& Form) {
  HWND Window = WindowOf(Form);
  MINMAXINFO Info{};
  SendMessageW(Window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
  RECT Frame{}, Client{};
  GetWindowRect(Window, &Frame);
  GetClientRect(Window, &Client);
  const LONG FrameWidth = (Frame.right - Frame.left) - Client.right;
  const LONG FrameHeight = (Frame.bottom - Frame.top) - Client.bottom;
  return {Info.ptMinTrackSize.x - FrameWidth, Info.ptMinTrackSize.y - FrameHeight};
}

TControl* FocusedControl(TForm& Form) {
  HWND Focus = GetFocus();
  const TWidgetHandle* Handle = Win32().FindHandle(Focus);
  if (Handle == nullptr || GetAncestor(Focus, GA_ROOT) != WindowOf(Form)) return nullptr;
  return dynamic_cast<TControl*>(Handle->Events);
}

std::string NativeCaption(TForm& Form) { return WindowText(WindowOf(Form)); }

std::string DismissErrorMessageDuring(const std::function<void()>& Action) {
  std::atomic<bool> Done = false;
  std::string Text;
  std::string Fault;
  // The message box runs a modal loop on this thread until it is closed, so
  // another thread watches for it and closes it.
  std::thread Watcher([&] {
    while (!Done) {
      if (HWND Box = FindMessageBox()) {
        Text = MessageBoxText(Box);
        Fault = PressReturnThroughTheXServer(Box, Done);
        // Closed all the same, so that a fault ends the test instead of
        // hanging it.
        if (!Fault.empty()) PostMessageW(GetDlgItem(Box, IDOK), BM_CLICK, 0, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  try {
    Action();
  } catch (...) {
    Done = true;
    Watcher.join();
    throw;
  }
  Done = true;
  Watcher.join();
  if (!Fault.empty()) throw std::runtime_error(Fault);
  return Text;
}

}  // namespace NativeInput
