#pragma once

#include "TWinControl.h"

// A push button. An ampersand in the caption marks the next letter as its
// mnemonic (Alt+letter presses it); "&&" shows one ampersand.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);

  DECLARE_CLASS_INFO()

 protected:
  TWidgetHandle* CreateWidget(const TWidgetParams& Params) override;
};
