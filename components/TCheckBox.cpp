/*
 * Describes a check box to the form definition reader, makes it a tab stop, and asks the widget
 * set for the native widget when needed.
 */
#include "TCheckBox.h"

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TCheckBox::SetCaption>("Caption"),
    Property<&TCheckBox::SetOnClick>("OnClick"),
};
}  // namespace

DEFINE_CLASS_INFO(TCheckBox, TWinControl, Properties, Creator<TCheckBox>);

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

TWidgetHandle* TCheckBox::CreateWidget(const TWidgetParams& Params) {
  return WidgetSet().CreateCheckBox(Params, *this);
}
