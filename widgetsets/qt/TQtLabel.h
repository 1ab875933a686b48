#pragma once

#include <QLabel>

#include "TWidgetHandle.h"

// A control's label: plain text, never focused. A screen reader is told of
// each new caption of a label on a visible window, since it speaks only
// what changes at the focus, and a label never has it.
class TQtLabel : public QLabel, public TWidgetHandle {
 public:
  explicit TQtLabel(QWidget* Parent);

  QWidget& Widget() override { return *this; }
  void SetText(const QString& Caption) override;
  QString Text() const override { return text(); }
  void SetBounds(const QRect& Bounds) override { setGeometry(Bounds); }
};
