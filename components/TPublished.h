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

namespace PublishedDetail {
template <class TRow>
constexpr bool HasTwoOfOneName(std::span<const TRow> Rows) {
  for (size_t I = 0; I < Rows.size(); ++I) {
    for (size_t J = I + 1; J < Rows.size(); ++J) {
      if (Rows[I].Name == Rows[J].Name) return true;
    }
  }
  return false;
}
}  // namespace PublishedDetail

// The explicit table through which a form class offers its fields and
// handlers to its stored definition; nothing is found by any other way. Its
// rows are made by PUBLISHED_FIELD and PUBLISHED_METHOD, so that each is
// named after its member.
class TPublishedTable {
 public:
  constexpr TPublishedTable() = default;
  // Throws EInvalidOperation when two fields or two methods share a name;
  // in a constexpr table that is a compile error at the throw below.
  constexpr TPublishedTable(std::span<const TPublishedField> AFields,
                            std::span<const TPublishedMethod> AMethods)
      : Fields(AFields), Methods(AMethods) {
    if (PublishedDetail::HasTwoOfOneName(Fields) || PublishedDetail::HasTwoOfOneName(Methods)) {
      ThrowTwoOfOneName();
    }
  }

  std::span<const TPublishedField> Fields;
  std::span<const TPublishedMethod> Methods;

  const TPublishedField* FindField(std::string_view Name) const;
  const TPublishedMethod* FindMethod(std::string_view Name) const;

 private:
  [[noreturn]] static void ThrowTwoOfOneName();
};

// PUBLISHED_FIELD(TQZV417f1, buQuit): the row of the field buQuit, named
// "buQuit".
#define PUBLISHED_FIELD(Class, Member) PublishedDetail::FieldRow<&Class::Member>(#Member)
// PUBLISHED_METHOD(TQZV417f1, buDoItClick): the row of the handler.
#define PUBLISHED_METHOD(Class, Member) PublishedDetail::MethodRow<&Class::Member>(#Member)

namespace PublishedDetail {

template <auto Member>
constexpr TPublishedField FieldRow(std::string_view Name) {
  using C = typename TMemberPointer<decltype(Member)>::Class;
  using P = typename TMemberPointer<decltype(Member)>::Type;
  static_assert(std::is_pointer_v<P>, "a published field points to its object");
  using F = std::remove_pointer_t<P>;
  // The reader checks Object against F::ClassInfo before it assigns.
  return {Name, &F::ClassInfo, +[](TComponent& Form, TComponent& Object) {
            static_cast<C&>(Form).*Member = static_cast<F*>(&Object);
          }};
}

template <auto Handler>
constexpr TPublishedMethod MethodRow(std::string_view Name) {
  using C = typename TMemberPointer<decltype(Handler)>::Class;
  static_assert(std::is_same_v<typename TMemberPointer<decltype(Handler)>::Type, void(TObject*)>,
                "a published method takes the sender");
  return {Name, +[](TComponent& Form) -> TNotifyEvent {
            return [&Form](TObject* Sender) { (static_cast<C&>(Form).*Handler)(Sender); };
          }};
}

}  // namespace PublishedDetail
