#pragma once

#include <QWidget>

class TForm;

// The top-level window of a form. Closing it is the form's decision, so the
// window system's close request goes to TForm::Close() instead.
class TQtFormWindow : public QWidget {
 public:
  explicit TQtFormWindow(TForm& Form);

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  TForm& FForm;
};
