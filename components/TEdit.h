#pragma once

#include "TWinControl.h"

// A single-line text field the user can edit.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  DECLARE_CLASS_INFO()

  // The most an edit holds (TWidgetSet.h).
  static constexpr size_t MaxLength = MaxEditLength;

 protected:
  TWidgetHandle* CreateWidget(const TWidgetParams& Params) override;
};
