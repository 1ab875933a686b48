/*
 * Asks the X server directly, over Qt's own xcb connection, where a window is and how large, and
 * moves it there, so values are X pixels rather than Qt's scaled units. The queries give nullopt
 * off X11 or when a reply fails; each blocks until the server has answered.
 */
#include "QtX11Geometry.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace {

// xcb hands over replies allocated with malloc, which the caller must free.
struct TFree {
  void operator()(void* Reply) const { std::free(Reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

// Null when the platform is not X11. The connection stays Qt's and must not be closed here.
xcb_connection_t* Connection() {
  const auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return X11 != nullptr ? X11->connection() : nullptr;
}

// The window's geometry in its parent, with the root it is on; none off X11
// or before the window exists.
std::optional<xcb_get_geometry_reply_t> GeometryOf(const QWidget& Window) {
  xcb_connection_t* X = Connection();
  // winId() would create a missing native window, so this test has to come first.
  if (X == nullptr || !Window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const TReply<xcb_get_geometry_reply_t> Geometry(xcb_get_geometry_reply(
      X, xcb_get_geometry(X, static_cast<xcb_window_t>(Window.winId())), nullptr));
  if (!Geometry) return std::nullopt;
  return *Geometry;
}

}  // namespace

namespace QtX11Geometry {

std::optional<QPoint> Place(const QWidget& Window) {
  const std::optional<xcb_get_geometry_reply_t> Geometry = GeometryOf(Window);
  if (!Geometry) return std::nullopt;
  xcb_connection_t* X = Connection();
  const auto Id = static_cast<xcb_window_t>(Window.winId());
  // The geometry's own x and y are relative to the parent, often a window manager's frame.
  // Translating the window's corner 0,0 gives its place on the root: at 4,24 inside a frame at
  // 100,50 it is 104,74.
  const TReply<xcb_translate_coordinates_reply_t> OnRoot(xcb_translate_coordinates_reply(
      X, xcb_translate_coordinates(X, Id, Geometry->root, 0, 0), nullptr));
  if (!OnRoot) return std::nullopt;
  return QPoint(OnRoot->dst_x, OnRoot->dst_y);
}

void MoveTo(const QWidget& Window, QPoint Place) {
  xcb_connection_t* X = Connection();
  if (X == nullptr) return;
  // Signed coordinates travel as the 32-bit values the request holds.
  const uint32_t Values[] = {static_cast<uint32_t>(Place.x()), static_cast<uint32_t>(Place.y())};
  xcb_configure_window(X, static_cast<xcb_window_t>(Window.winId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, Values);
  // No reply is awaited, so without the flush the request could stay in xcb's buffer.
  xcb_flush(X);
}

std::optional<QSize> NativeSize(const QWidget& Window) {
  const std::optional<xcb_get_geometry_reply_t> Geometry = GeometryOf(Window);
  if (!Geometry) return std::nullopt;
  return QSize(Geometry->width, Geometry->height);
}

std::optional<QSize> RootSize() {
  xcb_connection_t* X = Connection();
  if (X == nullptr) return std::nullopt;
  // The setup data belongs to the connection and is not freed; only its first screen is used.
  const xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(X));
  if (Screens.rem == 0) return std::nullopt;
  return QSize(Screens.data->width_in_pixels, Screens.data->height_in_pixels);
}

}  // namespace QtX11Geometry
