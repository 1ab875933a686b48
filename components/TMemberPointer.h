#pragma once

// The class and the member type of a pointer to member, for the tables that
// bind definitions to code: for &TControl::SetLeft, Class is TControl and
// Type is void(int32_t); for &TQZV417f1::buQuit, Class is TQZV417f1 and Type
// is TButton*.
template <class>
struct TMemberPointer;

template <class C, class M>
struct TMemberPointer<M C::*> {
  using Class = C;
  using Type = M;
};
