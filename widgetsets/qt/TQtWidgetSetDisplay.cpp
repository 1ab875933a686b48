#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "TQtForm.h"
#include "TQtWidgetSet.h"
#include "TWidgetHandle.h"

// Qt's coordinates are device-independent pixels: Qt itself scales them by
// the screen's device pixel ratio (Xft.dpi, QT_SCALE_FACTOR, QT_FONT_DPI),
// and fonts keep their size in them. So the DPI reported is always 96 and
// only a default font larger than the design's scales the layout further;
// neither is counted twice.

namespace {

QScreen* ScreenOf(TWidgetHandle* Form) {
  QScreen* Screen = Form != nullptr ? Form->Widget().screen() : nullptr;
  return Screen != nullptr ? Screen : QGuiApplication::primaryScreen();
}

// The whole numbers next to V, a screen coordinate, below and above.
int32_t Floor(double V) { return static_cast<int32_t>(std::floor(V)); }

int32_t Ceil(double V) { return static_cast<int32_t>(std::ceil(V)); }

// The part of Work (Qt's pixels) whose every window lies on the screen's
// device pixels too. At a fractional ratio (1.5 for Xft.dpi 144) Qt rounds
// the screen's size to its pixels upward, and a window's place and size each
// to the device's: a window kept within Work could end a device pixel past
// the screen's edge. One pixel less on the right and at the bottom covers
// both roundings.
TRect WholeOnDevice(const QRect& Work, double Ratio) {
  if (Ratio == Floor(Ratio)) return {Work.x(), Work.y(), Work.width(), Work.height()};
  const int32_t Left = Ceil(Ceil(Work.x() * Ratio) / Ratio);
  const int32_t Top = Ceil(Ceil(Work.y() * Ratio) / Ratio);
  const int32_t Right = Floor(Floor((Work.x() + Work.width()) * Ratio) / Ratio) - 1;
  const int32_t Bottom = Floor(Floor((Work.y() + Work.height()) * Ratio) / Ratio) - 1;
  return {Left, Top, Right - Left, Bottom - Top};
}

}  // namespace

TDisplayMetrics TQtWidgetSet::DisplayMetrics(TWidgetHandle* Form) {
  TDisplayMetrics Metrics;
  const QFont Font = QApplication::font();
  const QScreen* Screen = ScreenOf(Form);
  const double Dpi = Screen != nullptr ? Screen->logicalDotsPerInchY() : 96.0;
  Metrics.FontPixels = Font.pixelSize() > 0 ? Font.pixelSize() : Font.pointSizeF() * Dpi / 72.0;
  if (Screen != nullptr) {
    Metrics.WorkArea = WholeOnDevice(Screen->availableGeometry(), Screen->devicePixelRatio());
  }
  return Metrics;
}

TMargins TQtWidgetSet::FrameMargins(TWidgetHandle* Form) {
  if (Form == nullptr || !Form->Widget().isVisible()) return {};
  const QRect Frame = Form->Widget().frameGeometry();
  const QRect Client = Form->Widget().geometry();
  return {Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
          Frame.bottom() - Client.bottom()};
}

// The frame as the window system has it, in Qt's pixels at the window's
// ratio now: when Xft/DPI changes the ratio of the screen the window is on,
// the widget keeps its geometry in the old ratio's pixels until it is sized
// again, while QWindow maps the native frame by the new one.
TRect TQtWidgetSet::FrameBounds(TWidgetHandle* Form) {
  const QWindow* Window = Form->Widget().windowHandle();
  const QRect Frame = Window != nullptr ? Window->frameGeometry() : Form->Widget().frameGeometry();
  return {Frame.x(), Frame.y(), Frame.width(), Frame.height()};
}

void TQtWidgetSet::SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) {
  static_cast<TQtForm&>(*Form).ResizeClient({Width, Height});
}

void TQtWidgetSet::SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) {
  Form->Widget().setMinimumSize(Width, Height);
}

// On the controls, not the form: a font set on the form would come back as
// the form's own font change, which stands for the desktop's. At 1 they
// inherit the application font again, and so follow the desktop's.
void TQtWidgetSet::SetFontScale(TWidgetHandle* Form, double Factor) {
  QFont Font;
  if (Factor < 1) {
    Font = QApplication::font();
    if (Font.pixelSize() > 0) {
      Font.setPixelSize(std::max(1, static_cast<int>(std::lround(Font.pixelSize() * Factor))));
    } else {
      Font.setPointSizeF(Font.pointSizeF() * Factor);
    }
  }
  for (QWidget* Child : Form->Widget().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    Child->setFont(Font);
  }
}

// Qt paints the moved widgets and what they uncover in one pass of its own.
void TQtWidgetSet::SetChildBounds(TWidgetHandle* /*Form*/,
                                  std::span<const TPlacedWidget> Children) {
  for (const TPlacedWidget& Child : Children) {
    const TRect& B = Child.Bounds;
    Child.Handle->SetBounds(QRect(B.Left, B.Top, B.Width, B.Height));
  }
}
