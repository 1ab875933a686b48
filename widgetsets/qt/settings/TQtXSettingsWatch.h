#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <functional>
#include <string>

// Watches the desktop's XSETTINGS over the program's own X connection: the
// _XSETTINGS_SETTINGS property of the _XSETTINGS_S<screen> selection's owner,
// and a new owner when a settings manager (re)starts and announces itself on
// the root window with a MANAGER client message. Each time Gtk/FontName is
// read anew, OnFontName gets it.
class TQtXSettingsWatch final : public QAbstractNativeEventFilter {
 public:
  using TFontNameEvent = std::function<void(const std::string&)>;
  // Connection and Screen: Qt's (QNativeInterface::QX11Application).
  // Subscribes and reads the settings, a few round trips: not before the
  // first frame.
  TQtXSettingsWatch(xcb_connection_t* Connection, int Screen, TFontNameEvent OnFontName);
  ~TQtXSettingsWatch() override = default;
  TQtXSettingsWatch(const TQtXSettingsWatch&) = delete;
  TQtXSettingsWatch& operator=(const TQtXSettingsWatch&) = delete;

  bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

 private:
  // Adds Mask to the events this client selects on Window, keeping Qt's.
  bool SelectEvents(xcb_window_t Window, uint32_t Mask);
  void TakeOwner(xcb_window_t Owner);
  void ReadSettings();

  xcb_connection_t* FConnection;
  xcb_window_t FRoot = XCB_NONE;
  xcb_window_t FOwner = XCB_NONE;
  xcb_atom_t FSelection = XCB_NONE, FSettings = XCB_NONE, FManager = XCB_NONE;
  TFontNameEvent FOnFontName;
};
