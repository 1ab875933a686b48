#include "QtX11Geometry.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace {

struct TFree {
  void operator()(void* Reply) const { std::free(Reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

xcb_connection_t* Connection() {
  const auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return X11 != nullptr ? X11->connection() : nullptr;
}

}  // namespace

namespace QtX11Geometry {

std::optional<QPoint> UnframedPlace(const QWidget& Window) {
  xcb_connection_t* X = Connection();
  if (X == nullptr || !Window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const auto Id = static_cast<xcb_window_t>(Window.winId());
  const TReply<xcb_query_tree_reply_t> Tree(
      xcb_query_tree_reply(X, xcb_query_tree(X, Id), nullptr));
  if (!Tree || Tree->parent != Tree->root) return std::nullopt;
  const TReply<xcb_get_geometry_reply_t> Geometry(
      xcb_get_geometry_reply(X, xcb_get_geometry(X, Id), nullptr));
  if (!Geometry) return std::nullopt;
  return QPoint(Geometry->x, Geometry->y);
}

void MoveUnframed(const QWidget& Window, QPoint Place) {
  xcb_connection_t* X = Connection();
  if (X == nullptr) return;
  // Signed coordinates travel as the 32-bit values the request holds.
  const uint32_t Values[] = {static_cast<uint32_t>(Place.x()), static_cast<uint32_t>(Place.y())};
  xcb_configure_window(X, static_cast<xcb_window_t>(Window.winId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, Values);
  xcb_flush(X);
}

std::optional<QSize> RootSize() {
  xcb_connection_t* X = Connection();
  if (X == nullptr) return std::nullopt;
  const xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(X));
  if (Screens.rem == 0) return std::nullopt;
  return QSize(Screens.data->width_in_pixels, Screens.data->height_in_pixels);
}

}  // namespace QtX11Geometry
