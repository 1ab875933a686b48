/*
 * Carries text and clicks between the layer and the control windows: text passes through
 * NativeText into UTF-16 before SetText, and clicks come back through Events.
 */
#include "Win32Controls.h"

#include "Utf.h"
#include "Win32LiveRegion.h"

std::u16string TWidgetHandle::NativeText(std::string_view Text) const { return Utf8ToUtf16(Text); }

void TWidgetHandle::SetText(const std::u16string& Text) {
  SetWindowTextW(Window, reinterpret_cast<const wchar_t*>(Text.c_str()));
}

std::u16string WindowText(HWND Window) {
  // One unit more for the terminating null, which the returned length leaves out: "OK" takes 3 and
  // is cut back to 2.
  std::u16string Text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, u'\0');
  const int Length =
      GetWindowTextW(Window, reinterpret_cast<wchar_t*>(Text.data()), static_cast<int>(Text.size()));
  Text.resize(static_cast<size_t>(Length));
  return Text;
}

bool TWin32Button::Command(WORD Code) {
  // False leaves other notifications to the procedure that reflected them.
  if (Code != BN_CLICKED) return false;
  Events->Clicked();
  return true;
}

bool TWin32Button::ReturnPressed() {
  Events->Clicked();
  return true;
}

std::u16string TWin32Edit::NativeText(std::string_view Text) const {
  std::u16string Native = Utf8ToUtf16(Text);
  // CreateChild and SetText both convert here, so a first text is cut too.
  Native.resize(Utf16PrefixLength(Native, MaxEditLength));
  return Native;
}

TWin32Label::~TWin32Label() { Win32LiveRegion::Remove(Window); }

void TWin32Label::SetText(const std::u16string& Text) {
  if (WindowText(Window) == Text) return;
  TWidgetHandle::SetText(Text);
  Win32LiveRegion::Changed(Window);
}
