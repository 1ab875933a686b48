#pragma once

#include <memory>

class TQtPortalSettings;
class TQtXSettingsWatch;

// Follows the desktop's font while the program runs, where Qt's GTK theme
// took it at start: on X11 through XSETTINGS, on Wayland through the desktop
// portal, on a session bus that start-up found answering.
// Nothing of it runs before the first frame: the widget set starts it then.
class TQtDesktopSettings final {
 public:
  // SessionBus: whether the program may use the session bus.
  explicit TQtDesktopSettings(bool SessionBus);
  ~TQtDesktopSettings();
  TQtDesktopSettings(const TQtDesktopSettings&) = delete;
  TQtDesktopSettings& operator=(const TQtDesktopSettings&) = delete;

  // Starts following the desktop's font; again, does nothing.
  void Start();

 private:
  bool FSessionBus;
  bool FStarted = false;
  std::unique_ptr<TQtXSettingsWatch> FXSettings;
  std::unique_ptr<TQtPortalSettings> FPortal;
};
