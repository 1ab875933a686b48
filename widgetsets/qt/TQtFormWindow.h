#pragma once

#include <QWidget>

class TForm;

// The top-level window of a form. Closing it is the form's decision, so the
// window system's close request goes to TForm::Close() instead. A new frame
// and a new default font are reported to the form.
class TQtFormWindow : public QWidget {
 public:
  explicit TQtFormWindow(TForm& Form);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  TForm& FForm;
  QMargins FFrame;
};
