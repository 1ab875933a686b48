#pragma once

#include <QRect>
#include <QString>

// What the widget of each kind of control does for the widget set; each
// kind's widget class implements it, so that the widget set needs no test of
// the kind.
class TQtPeer {
 public:
  virtual void SetText(const QString& Text) = 0;
  virtual QString Text() const = 0;
  // Forms: the frame's top left corner and the client area's size. Controls:
  // the rectangle in the parent's client area.
  virtual void SetBounds(const QRect& Bounds) = 0;

 protected:
  ~TQtPeer() = default;
};
