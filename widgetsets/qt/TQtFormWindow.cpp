#include "TQtFormWindow.h"

#include <QAccessibleWidget>
#include <QCloseEvent>

#include "TForm.h"

namespace {

// Without this Qt presents a plain QWidget window as a "filler" to screen
// readers; a form is a frame, announced by its caption.
QAccessibleInterface* FormAccessible(const QString& /*ClassName*/, QObject* Object) {
  auto* Window = dynamic_cast<TQtFormWindow*>(Object);
  return Window != nullptr ? new QAccessibleWidget(Window, QAccessible::Window) : nullptr;
}

}  // namespace

// A sizeable window with the system menu and the minimise, maximise and
// close buttons.
TQtFormWindow::TQtFormWindow(TForm& Form)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FForm(Form) {
  static const bool FactoryInstalled = (QAccessible::installFactory(FormAccessible), true);
  (void)FactoryInstalled;
}

void TQtFormWindow::closeEvent(QCloseEvent* Event) {
  // Ignored: the form hides the window itself, or keeps it, as it decides.
  Event->ignore();
  FForm.Close();
}
