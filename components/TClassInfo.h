#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "TObject.h"

class TComponent;

// One property that a stored form definition may set, with its setter.
struct TPropertyInfo {
  enum class TKind { Integer, String, Event };

  std::string_view Name;
  TKind Kind;
  void (*SetInteger)(TComponent&, int32_t) = nullptr;
  void (*SetString)(TComponent&, const std::string&) = nullptr;
  void (*SetEvent)(TComponent&, TNotifyEvent) = nullptr;
};

// What the definition reader knows of a class: its name, its base, the
// properties it adds, and how to create one (null where a definition cannot
// create it, as for forms, which exist before their definition is read).
struct TClassInfo {
  std::string_view ClassName;
  const TClassInfo* Parent;
  std::span<const TPropertyInfo> Properties;
  TComponent* (*Create)(TComponent* Owner);

  // Searches this class, then its bases.
  const TPropertyInfo* FindProperty(std::string_view Name) const;
  bool InheritsFrom(const TClassInfo& Other) const;
};

namespace class_info_detail {
template <class>
struct TSetter;
template <class C, class A>
struct TSetter<void (C::*)(A)> {
  using Class = C;
  using Arg = std::remove_cvref_t<A>;
};
}  // namespace class_info_detail

// Property<&TControl::SetLeft>("Left"): the entry for a setter taking an
// int32_t, a std::string or a TNotifyEvent; the kind follows from its type.
template <auto Setter>
constexpr TPropertyInfo Property(std::string_view Name) {
  using Traits = class_info_detail::TSetter<decltype(Setter)>;
  using C = typename Traits::Class;
  using A = typename Traits::Arg;
  // The reader only applies a property to objects of the class that lists it.
  if constexpr (std::is_same_v<A, int32_t>) {
    return {Name, TPropertyInfo::TKind::Integer,
            +[](TComponent& Object, int32_t Value) { (static_cast<C&>(Object).*Setter)(Value); }};
  } else if constexpr (std::is_same_v<A, std::string>) {
    return {Name, TPropertyInfo::TKind::String, nullptr,
            +[](TComponent& Object, const std::string& Value) {
              (static_cast<C&>(Object).*Setter)(Value);
            }};
  } else {
    static_assert(std::is_same_v<A, TNotifyEvent>, "unsupported property type");
    return {Name, TPropertyInfo::TKind::Event, nullptr, nullptr,
            +[](TComponent& Object, TNotifyEvent Value) {
              (static_cast<C&>(Object).*Setter)(std::move(Value));
            }};
  }
}

// Creator<TButton> for TClassInfo::Create.
template <class T>
TComponent* Creator(TComponent* Owner) {
  return new T(Owner);
}
