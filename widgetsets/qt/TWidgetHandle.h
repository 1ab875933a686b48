#pragma once

#include "TQtPeer.h"
#include "TWidgetSet.h"

class QWidget;

// The Qt widget behind a control, and the same object as its kind's peer.
// The handle owns the widget: destroying the handle deletes it.
struct TWidgetHandle {
  QWidget* Widget;
  TQtPeer& Peer;
};
