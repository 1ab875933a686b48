#include <windows.h>

#include <string>

#include "FormResources.h"
#include "Utf.h"

// The definitions are RCDATA resources named after their form's class.
// https://learn.microsoft.com/windows/win32/menurc/rcdata-resource
// Resource data is mapped with the module and stays valid while it is loaded,
// so a view into it is safe for the life of the program.
std::optional<std::string_view> FindFormResource(std::string_view ClassName) {
  const std::u16string Name = Utf8ToUtf16(ClassName);
  HMODULE Module = GetModuleHandleW(nullptr);
  HRSRC Info = FindResourceW(Module, reinterpret_cast<const wchar_t*>(Name.c_str()), RT_RCDATA);
  if (Info == nullptr) return std::nullopt;
  HGLOBAL Loaded = LoadResource(Module, Info);
  const void* Data = Loaded != nullptr ? LockResource(Loaded) : nullptr;
  if (Data == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(Data), SizeofResource(Module, Info));
}
