#include "TLabel.h"

#include "TClassInfo.h"

namespace {
constexpr TPropertyInfo Properties[] = {
    Property<&TLabel::SetCaption>("Caption"),
};
}  // namespace

const TClassInfo TLabel::ClassInfo{"TLabel", &TControl::ClassInfo, Properties, Creator<TLabel>};

const TClassInfo& TLabel::GetClassInfo() const { return ClassInfo; }

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) { SetAutoSize(true); }
