#include "TQtForm.h"

#include <QAccessibleWidget>
#include <QBackingStore>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QPixmapCache>
#include <QScreen>
#include <QTimerEvent>
#include <utility>

#include "QtX11Geometry.h"
#include "StartupGuard.h"

namespace {

// Without this Qt presents a plain QWidget window as a "filler" to screen
// readers; a form is a frame, announced by its caption.
QAccessibleInterface* FormAccessible(const QString& /*ClassName*/, QObject* Object) {
  auto* Window = dynamic_cast<TQtForm*>(Object);
  return Window != nullptr ? new QAccessibleWidget(Window, QAccessible::Window) : nullptr;
}

}  // namespace

// A sizeable window with the system menu and the minimise, maximise and
// close buttons.
TQtForm::TQtForm(TWidgetEvents& Events)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FEvents(Events) {
  FDisplayChange.setSingleShot(true);
  connect(&FDisplayChange, &QTimer::timeout, this, &TQtForm::DisplayChanged);
  static const bool FactoryInstalled = (QAccessible::installFactory(FormAccessible), true);
  (void)FactoryInstalled;
}

// The window system keeps the size Qt gives it: the size in Qt's pixels
// times the ratio, rounded (QSize's operator*), 398 device pixels for 265 at
// 1.5. Framing the window, a window manager may instead take the size Qt
// hints (WM_NORMAL_HINTS), which Qt maps by the window's corners: 397. A
// native size other than the scaled one goes over again.
void TQtForm::SetBounds(const QRect& Bounds) {
  move(Bounds.topLeft());
  resize(Bounds.size());
  const std::optional<QSize> Native = QtX11Geometry::NativeSize(*this);
  if (Native && *Native != Bounds.size() * devicePixelRatioF()) RenewNativeGeometry(Bounds.size());
}

// Qt draws the window at its screen's device pixel ratio, which differs
// between screens (QT_SCREEN_SCALE_FACTORS) and changes with Xft/DPI while
// the program runs; the window keeps its size in device pixels meanwhile.
// Qt sends ScreenChangeInternal to the widget when its window's screen
// changes (QWindow::screenChanged). A screen's new ratio comes with
// QScreen::logicalDotsPerInchChanged up to Qt 6.5; from 6.6 on Qt sends
// DevicePixelRatioChange to the widget instead.
bool TQtForm::event(QEvent* Event) {
  const bool Handled = QWidget::event(Event);
  if (Event->type() == QEvent::Show) {
    FRatio = devicePixelRatioF();
    WatchScreen();
  } else if (Event->type() == QEvent::ScreenChangeInternal && isVisible()) {
    WatchScreen();
    ReportDisplayChanged();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  } else if (Event->type() == QEvent::DevicePixelRatioChange && isVisible()) {
    ReportDisplayChanged();
#endif
  }
  return Handled;
}

void TQtForm::WatchScreen() {
  QObject::disconnect(FScreenWatch);
  if (const QScreen* Screen = screen()) {
    FScreenWatch =
        connect(Screen, &QScreen::logicalDotsPerInchChanged, this, &TQtForm::ReportDisplayChanged);
  }
}

// From the event loop: Qt takes the geometry that the new ratio gives the
// window after it has reported the change. Reports that come together are
// handled once.
void TQtForm::ReportDisplayChanged() { FDisplayChange.start(0); }

// The form sizes its window anew for the new ratio (ResizeClient) where its
// frame stands, and only then sees whether it has grown off the screen:
// until then the window system still has the frame at its old device size.
void TQtForm::DisplayChanged() {
  FEvents.DisplayChanged();
  if (devicePixelRatioF() != FRatio) ResizeClient(size());
}

// Sizes the client area where the window stands, to the device pixel: Qt
// sends the place again with the size, rounded through its own pixels
// (QtX11Geometry.h), which would move the window by a pixel at a fractional
// ratio, and further with each change.
void TQtForm::ResizeClient(const QSize& Size) {
  const std::optional<QPoint> Place = QtX11Geometry::Place(*this);
  // Before the first show Qt passes everything over at the screen's ratio.
  if (FRatio == 0 || devicePixelRatioF() == FRatio) {
    resize(Size);
  } else {
    FRatio = devicePixelRatioF();
    RenewNativeGeometry(Size);
  }
  // A window manager takes Qt's request in its own time: the place goes
  // after it, whether it moved the window or not.
  if (Place) QtX11Geometry::MoveTo(*this, *Place);
}

// Qt passes a size and a minimum to the window system, and sizes the
// window's backing store, only when they differ from what it holds in its
// own pixels: a new ratio alone leaves the native window, its size hints and
// the backing store at their old device sizes. Given another value first,
// the size and minimum go over again at the new ratio; the backing store is
// sized anew (QBackingStore::resize scales by the window's ratio now) and
// the whole window drawn again, without the style's pictures cached at the
// old ratio.
void TQtForm::RenewNativeGeometry(const QSize& Size) {
  const QSize Min = minimumSize();
  setMinimumSize(0, 0);
  setMinimumSize(Min);
  resize(Size.width(), Size.height() + 1);
  resize(Size);
  if (QBackingStore* Store = backingStore()) Store->resize(Size);
  QPixmapCache::clear();
  update();
}

void TQtForm::closeEvent(QCloseEvent* Event) {
  // Ignored: the form hides the window itself, or keeps it, as it decides.
  Event->ignore();
  FEvents.CloseRequested();
}

// A window manager frames the window after it is mapped and moves the
// client area into the frame: Qt knows the frame from then on. The client's
// offset in the frame tells, not the frame's far sides: Qt takes those from
// the window system's size of the moment against the size it last heard of,
// which differ while a resize is on its way (a bottom side of -1 px with no
// frame at all), and a frame reported then would put the window back where
// it was last placed.
void TQtForm::moveEvent(QMoveEvent* Event) {
  QWidget::moveEvent(Event);
  const QPoint Offset = geometry().topLeft() - frameGeometry().topLeft();
  if (Offset == FFrameOffset) return;
  FFrameOffset = Offset;
  FEvents.FrameChanged();
}

// The desktop's font changed (the GTK theme's, say): every widget takes the
// new application font, and the form scales to it.
void TQtForm::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) FEvents.DisplayChanged();
}

void TQtForm::paintEvent(QPaintEvent* Event) {
  QWidget::paintEvent(Event);
  if (FPainted) return;
  FPainted = true;
  // The backing store is flushed to the screen at the end of this paint's
  // event: a zero timer fires once the events queued by then are handled.
  FStartupEnd = startTimer(0);
}

void TQtForm::timerEvent(QTimerEvent* Event) {
  if (FStartupEnd == 0 || Event->timerId() != FStartupEnd) {
    QWidget::timerEvent(Event);
    return;
  }
  killTimer(std::exchange(FStartupEnd, 0));
  EndStartup();
}
