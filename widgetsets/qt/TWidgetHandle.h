#pragma once

#include <QRect>
#include <QString>

#include "TWidgetSet.h"

class QWidget;

// The native side of a control on Qt: the widget itself. Each kind's widget
// class derives from its Qt class and from this, and does here what the
// widget set asks of every kind, so that the widget set needs no test of the
// kind. Deleting the widget destroys the handle with it.
struct TWidgetHandle {
  virtual QWidget& Widget() = 0;
  virtual void SetText(const QString& Text) = 0;
  virtual QString Text() const = 0;
  // Forms: the frame's top left corner and the client area's size. Controls:
  // the rectangle in the parent's client area.
  virtual void SetBounds(const QRect& Bounds) = 0;

 protected:
  ~TWidgetHandle() = default;
};
