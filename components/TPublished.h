#pragma once

#include <span>
#include <string_view>
#include <type_traits>

#include "TClassInfo.h"

// A field of a form that its stored definition fills with the object of the
// same name, and the class that object must have.
struct TPublishedField {
  std::string_view Name;
  const TClassInfo* Class;
  void (*Assign)(TComponent& Form, TComponent& Object);
};

// A handler of a form that its stored definition names in event properties.
struct TPublishedMethod {
  std::string_view Name;
  TNotifyEvent (*Bind)(TComponent& Form);
};

// The explicit table through which a form class offers its fields and
// handlers to its stored definition; nothing is found by any other way.
struct TPublishedTable {
  std::span<const TPublishedField> Fields;
  std::span<const TPublishedMethod> Methods;

  const TPublishedField* FindField(std::string_view Name) const;
  const TPublishedMethod* FindMethod(std::string_view Name) const;
};

namespace published_detail {
template <class>
struct TMember;
template <class C, class F>
struct TMember<F * C::*> {
  using Class = C;
  using Field = F;
};
template <class>
struct TMethod;
template <class C>
struct TMethod<void (C::*)(TObject*)> {
  using Class = C;
};
}  // namespace published_detail

// PublishedField<&TQZV417f1::buQuit>("buQuit")
template <auto Member>
constexpr TPublishedField PublishedField(std::string_view Name) {
  using Traits = published_detail::TMember<decltype(Member)>;
  using C = typename Traits::Class;
  using F = typename Traits::Field;
  // The reader checks Object against F::ClassInfo before it assigns.
  return {Name, &F::ClassInfo, +[](TComponent& Form, TComponent& Object) {
            static_cast<C&>(Form).*Member = static_cast<F*>(&Object);
          }};
}

// PublishedMethod<&TQZV417f1::buDoItClick>("buDoItClick")
template <auto Method>
constexpr TPublishedMethod PublishedMethod(std::string_view Name) {
  using C = typename published_detail::TMethod<decltype(Method)>::Class;
  return {Name, +[](TComponent& Form) -> TNotifyEvent {
            return [&Form](TObject* Sender) { (static_cast<C&>(Form).*Method)(Sender); };
          }};
}
