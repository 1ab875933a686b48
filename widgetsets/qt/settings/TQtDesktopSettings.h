#pragma once

#include <memory>

class TQtPaletteWatch;
class TQtPortalSettings;
class TQtXSettingsWatch;

// Follows the desktop's font and its light or dark theme while the program
// runs, where Qt's GTK theme took them at start: the font on X11 through
// XSETTINGS, on Wayland through the desktop portal; the portal's
// color-scheme on both, on a session bus that start-up found answering; the
// palette wherever the GTK theme announces a new theme.
// Nothing of it runs before the first frame: the widget set starts it then.
class TQtDesktopSettings final {
 public:
  // SessionBus: whether the program may use the session bus.
  explicit TQtDesktopSettings(bool SessionBus);
  ~TQtDesktopSettings();
  TQtDesktopSettings(const TQtDesktopSettings&) = delete;
  TQtDesktopSettings& operator=(const TQtDesktopSettings&) = delete;

  // Starts following the desktop; again, does nothing.
  void Start();

 private:
  bool FSessionBus;
  bool FStarted = false;
  std::unique_ptr<TQtXSettingsWatch> FXSettings;
  std::unique_ptr<TQtPortalSettings> FPortal;
  std::unique_ptr<TQtPaletteWatch> FPalette;
};
