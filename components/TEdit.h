#pragma once

#include "TWinControl.h"

// A single-line text field the user can edit.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  DECLARE_CLASS_INFO()
  TWidgetKind WidgetKind() const override { return TWidgetKind::Edit; }

  // The most an edit holds, in UTF-16 code units as both platforms count
  // them; more is cut off, whether typed, pasted or set. Both toolkits'
  // default, ample for a number and small enough that no paste can keep
  // the window busy.
  static constexpr size_t MaxLength = 32767;
};
