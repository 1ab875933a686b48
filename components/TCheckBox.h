#pragma once

#include "TWinControl.h"

// A box the user ticks and clears, with its caption beside it.
class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);

  DECLARE_CLASS_INFO()

 protected:
  TWidgetHandle* CreateWidget(const TWidgetParams& Params) override;
};
