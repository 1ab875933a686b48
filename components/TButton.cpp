/*
 * Lists the properties a button adds for form definitions, makes it a tab stop, and leaves
 * creating the native widget to the widget set.
 */
#include "TButton.h"

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TButton::SetCaption>("Caption"),
    Property<&TButton::SetOnClick>("OnClick"),
};
}  // namespace

DEFINE_CLASS_INFO(TButton, TWinControl, Properties, Creator<TButton>);

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

TWidgetHandle* TButton::CreateWidget(const TWidgetParams& Params) {
  return WidgetSet().CreateButton(Params, *this);
}
