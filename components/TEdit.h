#pragma once

#include "TWinControl.h"

// A single-line text field the user can edit.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  static const TClassInfo ClassInfo;
  const TClassInfo& GetClassInfo() const override;
  TWidgetKind WidgetKind() const override { return TWidgetKind::Edit; }
};
