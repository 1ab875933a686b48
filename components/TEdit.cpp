#include "TEdit.h"

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TEdit::SetText>("Text"),
};
}  // namespace

const TClassInfo TEdit::ClassInfo{"TEdit", &TWinControl::ClassInfo, Properties, Creator<TEdit>};

const TClassInfo& TEdit::GetClassInfo() const { return ClassInfo; }

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }
