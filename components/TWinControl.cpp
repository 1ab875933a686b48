/*
 * Keeps a container's child controls and carries creation, destruction and scale changes down to
 * them. Changes to a child's tab order or tab stop travel the other way, to the parent, which
 * passes the widget set a new focus order if it has a handle. Without one nothing is sent, because
 * CreateHandle sends the order itself.
 */
#include "TWinControl.h"

#include <algorithm>
#include <limits>

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TWinControl::SetTabOrder>("TabOrder"),
};
}  // namespace

DEFINE_CLASS_INFO(TWinControl, TControl, Properties);

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // The controls this one owns unlink themselves from it while they go.
  DestroyComponents();
  // Loops over a copy, since RemoveControl erases from FControls as children unlink.
  for (TControl* Control : std::vector(FControls)) Control->SetParent(nullptr);
  TWinControl::DestroyHandle();
}

void TWinControl::SetTabOrder(int32_t Value) {
  FTabOrder = Value;
  if (Parent() != nullptr) Parent()->TabOrderChanged();
}

void TWinControl::SetTabStop(bool Value) {
  FTabStop = Value;
  if (Parent() != nullptr) Parent()->TabOrderChanged();
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> List;
  for (TControl* Control : FControls) {
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (Win != nullptr && Win->TabStop()) List.push_back(Win);
  }
  const auto Key = [](const TWinControl* C) {
    // An unset order sorts last: 2, -1, 0 come out as 0, 2, -1. The stable sort leaves equal
    // orders as they stand in FControls.
    return C->TabOrder() < 0 ? std::numeric_limits<int32_t>::max() : C->TabOrder();
  };
  std::stable_sort(List.begin(), List.end(),
                   [&](const TWinControl* A, const TWinControl* B) { return Key(A) < Key(B); });
  return List;
}

void TWinControl::CreateHandle() {
  // The container's own widget comes first because the children's are made inside it; the focus
  // order comes last because it is given as the children's handles.
  TControl::CreateHandle();
  for (TControl* Control : FControls) Control->HandleNeeded();
  UpdateTabOrder();
}

void TWinControl::UpdateTabOrder() {
  std::vector<TWidgetHandle*> Stops, Others;
  for (const TWinControl* Control : TabList()) {
    if (Control->HandleAllocated()) Stops.push_back(Control->Handle());
  }
  for (TControl* Control : FControls) {
    const auto* Win = dynamic_cast<TWinControl*>(Control);
    if (Win != nullptr && Win->HandleAllocated() && !Win->TabStop())
      Others.push_back(Win->Handle());
  }
  WidgetSet().SetTabOrder(Stops, Others);
}

void TWinControl::DestroyHandle() {
  // Last first; clang 14 cannot compile std::views::reverse of libstdc++ 12.
  std::for_each(FControls.rbegin(), FControls.rend(),
                [](TControl* Control) { Control->DestroyHandle(); });
  TControl::DestroyHandle();
}

void TWinControl::ScaleChanged() {
  TControl::ScaleChanged();
  for (TControl* Control : FControls) Control->ScaleChanged();
}

void TWinControl::InsertControl(TControl* Control) { FControls.push_back(Control); }

void TWinControl::RemoveControl(TControl* Control) { std::erase(FControls, Control); }

void TWinControl::TabOrderChanged() {
  if (HandleAllocated()) UpdateTabOrder();
}
