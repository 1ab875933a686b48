#include "TQtFormWindow.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMoveEvent>

#include "QtStartupGuard.h"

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
TQtFormWindow::TQtFormWindow(TWidgetEvents& Events)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FEvents(Events) {
  static const bool FactoryInstalled = (QAccessible::installFactory(FormAccessible), true);
  (void)FactoryInstalled;
}

void TQtFormWindow::SetBounds(const QRect& Bounds) {
  move(Bounds.topLeft());
  resize(Bounds.size());
}

void TQtFormWindow::closeEvent(QCloseEvent* Event) {
  // Ignored: the form hides the window itself, or keeps it, as it decides.
  Event->ignore();
  FEvents.CloseRequested();
}

// A window manager frames the window after it is mapped and moves the
// client area into the frame: Qt knows the frame from then on.
void TQtFormWindow::moveEvent(QMoveEvent* Event) {
  QWidget::moveEvent(Event);
  const QRect Frame = frameGeometry();
  const QRect Client = geometry();
  const QMargins Margins(Client.left() - Frame.left(), Client.top() - Frame.top(),
                         Frame.right() - Client.right(), Frame.bottom() - Client.bottom());
  if (Margins == FFrame) return;
  FFrame = Margins;
  FEvents.FrameChanged();
}

// The desktop's font changed (the GTK theme's, say): every widget takes the
// new application font, and the form scales to it.
void TQtFormWindow::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) FEvents.DisplayChanged();
}

void TQtFormWindow::paintEvent(QPaintEvent* Event) {
  QWidget::paintEvent(Event);
  EndStartup();
}
