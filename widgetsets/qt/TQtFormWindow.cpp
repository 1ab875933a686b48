#include "TQtFormWindow.h"

#include <QCloseEvent>

#include "TForm.h"

// A sizeable window with the system menu and the minimise, maximise and
// close buttons.
TQtFormWindow::TQtFormWindow(TForm& Form)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FForm(Form) {}

void TQtFormWindow::closeEvent(QCloseEvent* Event) {
  // Ignored: the form hides the window itself, or keeps it, as it decides.
  Event->ignore();
  FForm.Close();
}
