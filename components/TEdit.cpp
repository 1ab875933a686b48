/*
 * An edit starts as a tab stop, lets stored definitions set its Text, and gets its native widget
 * from CreateEdit, passing itself along.
 */
#include "TEdit.h"

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TEdit::SetText>("Text"),
};
}  // namespace

DEFINE_CLASS_INFO(TEdit, TWinControl, Properties, Creator<TEdit>);

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

TWidgetHandle* TEdit::CreateWidget(const TWidgetParams& Params) {
  return WidgetSet().CreateEdit(Params, *this);
}
