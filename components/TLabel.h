#pragma once

#include "TControl.h"

// A line of static text. It never takes the focus and, unless told
// otherwise, sizes itself to its caption, which it shows as it is
// (ampersands included).
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

  DECLARE_CLASS_INFO()

 protected:
  TWidgetHandle* CreateWidget(const TWidgetParams& Params) override;
};
