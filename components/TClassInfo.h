#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "TMemberPointer.h"
#include "TObject.h"

class TComponent;

// One property that a stored form definition may set, with its setter. An
// integer must lie in [Min, Max].
struct TPropertyInfo {
  enum class TKind { Integer, String, Event };

  std::string_view Name;
  TKind Kind;
  void (*SetInteger)(TComponent&, int32_t) = nullptr;
  void (*SetString)(TComponent&, const std::string&) = nullptr;
  void (*SetEvent)(TComponent&, TNotifyEvent) = nullptr;
  int32_t Min = std::numeric_limits<int32_t>::min();
  int32_t Max = std::numeric_limits<int32_t>::max();
};

// What the definition reader knows of a class: its name, its base, the
// properties it adds, how to create one (null where a definition cannot
// create it, as for forms, which exist before their definition is read), and
// whether a definition may place controls inside one.
struct TClassInfo {
  std::string_view ClassName;
  const TClassInfo* Parent;
  std::span<const TPropertyInfo> Properties;
  TComponent* (*Create)(TComponent* Owner);
  bool AcceptsControls;

  // Searches this class, then its bases.
  const TPropertyInfo* FindProperty(std::string_view Name) const;
  bool InheritsFrom(const TClassInfo& Other) const;
};

// In the public part of a class derived from TObject: its TClassInfo and the
// override that returns it.
#define DECLARE_CLASS_INFO()         \
  static const TClassInfo ClassInfo; \
  const TClassInfo& GetClassInfo() const override { return ClassInfo; }

// DEFINE_CLASS_INFO(TButton, TWinControl, Properties, Creator<TButton>)
// defines TButton::ClassInfo, named after the class, with the base's class
// info, the properties the class adds and its creator (both optional), and
// the class's own AcceptsControls.
#define DEFINE_CLASS_INFO(Class, Base, ...)     \
  constinit const TClassInfo Class::ClassInfo = \
      MakeClassInfo<Class>(#Class, &Base::ClassInfo __VA_OPT__(, ) __VA_ARGS__)

template <class T>
constexpr TClassInfo MakeClassInfo(std::string_view ClassName, const TClassInfo* Parent,
                                   std::span<const TPropertyInfo> Properties = {},
                                   TComponent* (*Create)(TComponent* Owner) = nullptr) {
  return {ClassName, Parent, Properties, Create, T::AcceptsControls};
}

// Property<&TControl::SetLeft>("Left"): the entry for a setter taking an
// int32_t, a const std::string& or a TNotifyEvent; the kind follows from its
// type. An integer property may narrow the values it takes.
template <auto Setter>
constexpr TPropertyInfo Property(std::string_view Name,
                                 int32_t Min = std::numeric_limits<int32_t>::min(),
                                 int32_t Max = std::numeric_limits<int32_t>::max()) {
  using C = typename TMemberPointer<decltype(Setter)>::Class;
  using S = typename TMemberPointer<decltype(Setter)>::Type;
  // The reader only applies a property to objects of the class that lists it.
  if constexpr (std::is_same_v<S, void(int32_t)>) {
    return {Name,
            TPropertyInfo::TKind::Integer,
            +[](TComponent& Object, int32_t Value) { (static_cast<C&>(Object).*Setter)(Value); },
            nullptr,
            nullptr,
            Min,
            Max};
  } else if constexpr (std::is_same_v<S, void(const std::string&)>) {
    return {Name, TPropertyInfo::TKind::String, nullptr,
            +[](TComponent& Object, const std::string& Value) {
              (static_cast<C&>(Object).*Setter)(Value);
            }};
  } else {
    static_assert(std::is_same_v<S, void(TNotifyEvent)>, "unsupported property type");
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
