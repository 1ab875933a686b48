#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

// Where X11 has a top-level window, in device pixels, for what Qt's own
// pixels cannot say: at a fractional device pixel ratio (1.5) only two of
// every three device places are a whole number of Qt's pixels, and Qt sends
// the window's place again with every resize (QWindow::resize), rounded
// through its own pixels. None of these answer off X11 (Wayland places
// windows itself).
namespace QtX11Geometry {

// Where the window's client area stands on the screen, framed or not; none
// off X11 or before the window exists.
std::optional<QPoint> Place(const QWidget& Window);

// Moves the window's client area to Place. Right after Qt has sized the
// window only: QWindow::resize gives it static gravity (WM_NORMAL_HINTS),
// so that a window manager takes the place as the client area's too.
void MoveTo(const QWidget& Window, QPoint Place);

// The window's size, framed or not; none off X11 or before it exists.
std::optional<QSize> NativeSize(const QWidget& Window);

// The size of the whole X screen (the root window); none off X11.
std::optional<QSize> RootSize();

}  // namespace QtX11Geometry
