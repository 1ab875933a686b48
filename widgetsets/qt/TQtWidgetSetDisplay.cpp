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

// The whole numbers next to V, a screen coordinate, below and above. Not
// the C library's floor and ceil, which GCC calls at -Os instead of
// inlining them: their code is in 64 KiB of libm that the program would map
// in for this alone.
int32_t Floor(double V) {
  const auto Whole = static_cast<int32_t>(V);
  return Whole - static_cast<int32_t>(V < Whole);
}

int32_t Ceil(double V) {
  const auto Whole = static_cast<int32_t>(V);
  return Whole + static_cast<int32_t>(V > Whole);
}

// Qt keeps a screen's top left corner in device pixels and its size in its
// own, rounded from the device's (QScreen::geometry): 853 at 1.5 stands for
// 1279 or 1280 device pixels. Of the device lengths that round to Length,
// the one at which the screen ends where another begins or the whole display
// ends (one of Meets, from Origin), else Length times the ratio where that
// is whole, else the shortest.
int32_t DeviceLength(int32_t Origin, int32_t Length, double Ratio,
                     const std::vector<int32_t>& Meets) {
  const int32_t Shortest = Ceil((Length - 0.5) * Ratio);
  const int32_t Longest = Ceil((Length + 0.5) * Ratio) - 1;
  for (int32_t Device = Longest; Device >= Shortest; --Device) {
    if (std::find(Meets.begin(), Meets.end(), Origin + Device) != Meets.end()) return Device;
  }
  const double Scaled = Length * Ratio;
  return Scaled == Floor(Scaled) ? static_cast<int32_t>(Scaled) : Shortest;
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
// on it in device pixels too. Qt maps a window's place from the screen's top
// left corner and its size each on their own, rounding both halves away
// (QHighDpi): the two roundings together add at most one device pixel, so
// an edge half a device pixel in covers them. A side of the work area that
// is the screen's own has its device edge; another (a panel's) is mapped
// back from Qt's pixels.
TRect WholeOnDevice(const QScreen& Screen) {
  const QRect Work = Screen.availableGeometry();
  const double Ratio = Screen.devicePixelRatio();
  if (Ratio == Floor(Ratio)) return {Work.x(), Work.y(), Work.width(), Work.height()};
  const QRect G = Screen.geometry();
  const std::array<int32_t, 4> Edges = DeviceEdges(Screen);
  const auto Device = [&](int32_t Edge, int32_t ScreenEdge, int32_t Origin, int32_t Exact) {
    return Edge == ScreenEdge ? Exact : Origin + static_cast<int32_t>((Edge - Origin) * Ratio);
  };
  const int32_t X = G.x(), Y = G.y();
  const int32_t Left = X + Ceil((Device(Work.x(), X, X, Edges[0]) - X - 0.5) / Ratio);
  const int32_t Top = Y + Ceil((Device(Work.y(), Y, Y, Edges[1]) - Y - 0.5) / Ratio);
  const int32_t Right =
      X + Floor((Device(Work.x() + Work.width(), X + G.width(), X, Edges[2]) - X - 0.5) / Ratio);
  const int32_t Bottom =
      Y + Floor((Device(Work.y() + Work.height(), Y + G.height(), Y, Edges[3]) - Y - 0.5) / Ratio);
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
