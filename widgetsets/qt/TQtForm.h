#pragma once

#include <QTimer>
#include <QWidget>

#include "TWidgetHandle.h"
#include "TWidgetSet.h"

// The top-level window of a form. Closing it is the form's decision, so the
// window system's close request goes to the form instead. A new frame, a new
// screen and a new default font are reported to the form.
class TQtForm : public QWidget, public TWidgetHandle {
 public:
  explicit TQtForm(TWidgetEvents& Events);

  QWidget& Widget() override { return *this; }
  void SetText(const QString& Text) override { setWindowTitle(Text); }
  QString Text() const override { return windowTitle(); }
  // move() places the frame, resize() sizes the client area.
  void SetBounds(const QRect& Bounds) override;
  // Sizes the client area, on the window system too where a new device
  // pixel ratio has left the native window at its old device size.
  void ResizeClient(const QSize& Size);

 protected:
  bool event(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  // The first one painted ends start-up (StartupGuard.h) once
  // that paint is on the screen.
  void paintEvent(QPaintEvent* Event) override;
  void timerEvent(QTimerEvent* Event) override;

 private:
  // A new screen, or a new device pixel ratio on the same one (Xft/DPI):
  // reported once Qt has taken the window's geometry under it.
  void WatchScreen();
  void ReportDisplayChanged();
  void DisplayChanged();
  void RenewNativeGeometry(const QSize& Size);

  TWidgetEvents& FEvents;
  QMetaObject::Connection FScreenWatch;
  QTimer FDisplayChange;
  // The ratio the window system last took the window's size at; 0 until shown.
  qreal FRatio = 0;
  // Where the client area stands in the frame.
  QPoint FFrameOffset;
  bool FPainted = false;
  int FStartupEnd = 0;
};
