#pragma once

#include "TWinControl.h"

// A single-line text field the user can edit.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  DECLARE_CLASS_INFO()
  TWidgetKind WidgetKind() const override { return TWidgetKind::Edit; }
};
