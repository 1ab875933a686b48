#pragma once

#include <QPushButton>

class TControl;

// A control's push button. Return and Enter press it while it has the focus,
// as Space does; Qt's own button answers them only when it is a dialog's
// auto-default button, and a form has no default button.
class TQtButton : public QPushButton {
 public:
  TQtButton(TControl& Control, QWidget* Parent);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
};
