#pragma once

#include <QPushButton>

#include "TWidgetHandle.h"
#include "TWidgetSet.h"

// A control's push button. Return and Enter press it while it has the focus,
// as Space does; Qt's own button answers them only when it is a dialog's
// auto-default button, and a form has no default button.
class TQtButton : public QPushButton, public TWidgetHandle {
 public:
  TQtButton(TWidgetEvents& Events, QWidget* Parent);

  QWidget& Widget() override { return *this; }
  void SetText(const QString& Text) override { setText(Text); }
  QString Text() const override { return text(); }
  void SetBounds(const QRect& Bounds) override { setGeometry(Bounds); }

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
};
