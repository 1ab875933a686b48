/*
 * Offers Caption to stored definitions, turns self-sizing on at construction and leaves the native
 * widget to the widget set's label factory.
 */
#include "TLabel.h"

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TLabel::SetCaption>("Caption"),
};
}  // namespace

DEFINE_CLASS_INFO(TLabel, TControl, Properties, Creator<TLabel>);

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) { SetAutoSize(true); }

TWidgetHandle* TLabel::CreateWidget(const TWidgetParams& Params) {
  return WidgetSet().CreateLabel(Params, *this);
}
