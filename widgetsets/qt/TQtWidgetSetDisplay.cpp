#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "QtX11Geometry.h"
#include "TPlacement.h"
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

// The screen's edges in device pixels: left, top, right, bottom.
std::array<int32_t, 4> DeviceEdges(const QScreen& Screen) {
  const QRect G = Screen.geometry();
  const double Ratio = Screen.devicePixelRatio();
  std::vector<int32_t> MeetsX, MeetsY;
  if (const std::optional<QSize> Root = QtX11Geometry::RootSize()) {
    MeetsX.push_back(Root->width());
    MeetsY.push_back(Root->height());
  }
  for (const QScreen* Other : Screen.virtualSiblings()) {
    if (Other == &Screen) continue;
    MeetsX.push_back(Other->geometry().x());
    MeetsY.push_back(Other->geometry().y());
  }
  return {G.x(), G.y(), G.x() + DeviceLength(G.x(), G.width(), Ratio, MeetsX),
          G.y() + DeviceLength(G.y(), G.height(), Ratio, MeetsY)};
}

// The part of the screen's work area (Qt's pixels) whose every window lies
// on it in device pixels too (WithinDevice). A side of the work area that is
// the screen's own has its device edge; another (a panel's) is mapped back
// from Qt's pixels.
TRect WholeOnDevice(const QScreen& Screen) {
  const QRect Work = Screen.availableGeometry();
  const QRect G = Screen.geometry();
  const double Ratio = Screen.devicePixelRatio();
  const std::array<int32_t, 4> Edges = DeviceEdges(Screen);
  const auto Device = [&](int32_t Edge, int32_t ScreenEdge, int32_t Origin, int32_t Exact) {
    return Edge == ScreenEdge ? Exact : Origin + static_cast<int32_t>((Edge - Origin) * Ratio);
  };
  const TSpan X =
      WithinDevice(G.x(), Device(Work.x(), G.x(), G.x(), Edges[0]),
                   Device(Work.x() + Work.width(), G.x() + G.width(), G.x(), Edges[2]), Ratio);
  const TSpan Y =
      WithinDevice(G.y(), Device(Work.y(), G.y(), G.y(), Edges[1]),
                   Device(Work.y() + Work.height(), G.y() + G.height(), G.y(), Edges[3]), Ratio);
  return {X.First, Y.First, X.Last - X.First, Y.Last - Y.First};
}

}  // namespace

TDisplayMetrics TQtWidgetSet::DisplayMetrics(TWidgetHandle* Form) {
  TDisplayMetrics Metrics;
  const QFont Font = QApplication::font();
  const QScreen* Screen = ScreenOf(Form);
  const double Dpi = Screen != nullptr ? Screen->logicalDotsPerInchY() : 96.0;
  Metrics.FontPixels = Font.pixelSize() > 0 ? Font.pixelSize() : Font.pointSizeF() * Dpi / 72.0;
  if (Screen != nullptr) {
    Metrics.WorkArea = WholeOnDevice(*Screen);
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
