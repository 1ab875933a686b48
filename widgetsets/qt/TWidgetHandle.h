#pragma once

#include "TWidgetSet.h"

class QWidget;
class TControl;

// The Qt widget behind a control. The handle owns the widget: destroying the
// handle deletes it. The kind is kept because the handle outlives the derived
// part of its control, whose destructor is running when it is destroyed.
struct TWidgetHandle {
  TControl& Control;
  TWidgetKind Kind;
  QWidget* Widget;
};
