#include "TButton.h"

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TButton::SetCaption>("Caption"),
    Property<&TButton::SetOnClick>("OnClick"),
};
}  // namespace

const TClassInfo TButton::ClassInfo{"TButton", &TWinControl::ClassInfo, Properties,
                                    Creator<TButton>};

const TClassInfo& TButton::GetClassInfo() const { return ClassInfo; }

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }
