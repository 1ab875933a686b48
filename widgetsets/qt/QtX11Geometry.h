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

// The window's top left corner on the screen; none off X11, before the
// window exists, or where a window manager has reparented it into a frame.
std::optional<QPoint> UnframedPlace(const QWidget& Window);

// Moves the window's top left corner to Place, which UnframedPlace gave.
void MoveUnframed(const QWidget& Window, QPoint Place);

// The size of the whole X screen (the root window); none off X11.
std::optional<QSize> RootSize();

}  // namespace QtX11Geometry
