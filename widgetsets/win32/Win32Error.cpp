/*
 * Builds one line of UTF-8 text from a caller's description, a Windows error code and the system's
 * message for that code.
 */
#include "Win32Error.h"

#include "Utf.h"

std::string ErrorText(std::string_view What, DWORD Code) {
  std::string Text = std::string(What) + " failed";
  if (Code == ERROR_SUCCESS) return Text + "; the system gave no reason";
  Text += " (error " + std::to_string(Code) + ")";
  wchar_t* Buffer = nullptr;
  const DWORD Length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  if (Length > 0) {
    std::u16string Message(reinterpret_cast<const char16_t*>(Buffer), Length);
    // System messages end in a line break, which would split the caller's text.
    while (!Message.empty() && (Message.back() == u'\n' || Message.back() == u'\r')) {
      Message.pop_back();
    }
    if (!Message.empty()) Text += ": " + Utf16ToUtf8(Message);
  }
  // The system allocated Buffer; after a failed call it is still null, which LocalFree accepts.
  LocalFree(Buffer);
  return Text;
}

std::string LastErrorText(std::string_view What) { return ErrorText(What, GetLastError()); }
