#include "TWin32Edit.h"

#include "Utf.h"
#include "Win32Subclass.h"

std::u16string TWin32Edit::NativeText(std::string_view Text) const {
  std::u16string Native = Utf8ToUtf16(Text);
  Native.resize(Utf16PrefixLength(Native, MaxEditLength));
  return Native;
}

// EM_SETLIMITTEXT bounds what is typed and pasted, not WM_SETTEXT, which
// another program may send an edit with any length: the text is cut here as
// the layer's is (NativeText).
LRESULT TWin32Edit::ControlMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_SETTEXT && LParam != 0) {
    const std::u16string_view Text(reinterpret_cast<const char16_t*>(LParam));
    if (Text.size() > MaxEditLength) {
      try {
        const std::u16string Cut(Text.substr(0, Utf16PrefixLength(Text, MaxEditLength)));
        return Win32Subclass::Next(Window, Message, WParam, reinterpret_cast<LPARAM>(Cut.c_str()));
      } catch (...) {
        return FALSE;  // not set; nothing may unwind through the system's frames
      }
    }
  }
  return TWidgetHandle::ControlMessage(Message, WParam, LParam);
}

// Another program may have set a longer text while the form was showing.
void TWin32Edit::Subclassed() {
  if (GetWindowTextLengthW(Window) <= static_cast<int>(MaxEditLength)) return;
  std::u16string Text = WindowText();
  Text.resize(Utf16PrefixLength(Text, MaxEditLength));
  SetText(Text);
}
