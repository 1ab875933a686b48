/*
 * Carries a window's text between the program's UTF-8 and the system's UTF-16, and passes messages
 * on down the chain.
 */
#include "TWidgetHandle.h"

#include "Utf.h"
#include "Win32Subclass.h"

std::u16string TWidgetHandle::NativeText(std::string_view Text) const { return Utf8ToUtf16(Text); }

void TWidgetHandle::SetText(const std::u16string& Text) { SetWindowTextW(Window, Wide(Text)); }

LRESULT TWidgetHandle::ControlMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  return Win32Subclass::Next(Window, Message, WParam, LParam);
}

std::u16string TWidgetHandle::WindowText() const {
  // One unit more for the null GetWindowTextW writes: "abc" takes 4, cut back to 3; a failed read
  // returns 0, so empty.
  std::u16string Text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, u'\0');
  const int Length = GetWindowTextW(Window, reinterpret_cast<wchar_t*>(Text.data()),
                                    static_cast<int>(Text.size()));
  Text.resize(static_cast<size_t>(Length));
  return Text;
}
