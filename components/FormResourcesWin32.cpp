#include <windows.h>

#include <string>

#include "FormResources.h"
#include "Utf.h"

// A definition is an RCDATA resource named after its form's class, and the
// name of its file a FORMFILE resource of the same name.
// https://learn.microsoft.com/windows/win32/menurc/rcdata-resource
// https://learn.microsoft.com/windows/win32/menurc/user-defined-resource
// Resource data is mapped with the module and stays valid while it is loaded,
// so a view into it is safe for the life of the program.
namespace {

std::optional<std::string_view> ResourceData(const std::u16string& Name, const wchar_t* Type) {
  HMODULE Module = GetModuleHandleW(nullptr);
  HRSRC Info = FindResourceW(Module, reinterpret_cast<const wchar_t*>(Name.c_str()), Type);
  if (Info == nullptr) return std::nullopt;
  HGLOBAL Loaded = LoadResource(Module, Info);
  const void* Data = Loaded != nullptr ? LockResource(Loaded) : nullptr;
  if (Data == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(Data), SizeofResource(Module, Info));
}

}  // namespace

std::optional<TFormDefinition> FindFormResource(std::string_view ClassName) {
  const std::u16string Name = Utf8ToUtf16(ClassName);
  const auto Text = ResourceData(Name, RT_RCDATA);
  if (!Text) return std::nullopt;
  // A definition listed by hand without its file's name is still read; its
  // messages then name the class.
  return TFormDefinition{ResourceData(Name, L"FORMFILE").value_or(ClassName), *Text};
}
