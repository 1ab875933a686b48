#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

class TQtPortalSettings;
class TQtXSettingsWatch;

// Follows the desktop's font while the program runs, where Qt's GTK theme
// took it at start: on X11 through XSETTINGS, on Wayland through the desktop
// portal, on a session bus that start-up found answering.
// Nothing of it runs before the first frame: it starts when the first form's
// window has been painted once.
class TQtDesktopSettings final : public QObject {
 public:
  // Window: the first form's window, watched until its first paint.
  // SessionBus: whether the program may use the session bus.
  TQtDesktopSettings(QWidget& Window, bool SessionBus);
  ~TQtDesktopSettings() override;
  TQtDesktopSettings(const TQtDesktopSettings&) = delete;
  TQtDesktopSettings& operator=(const TQtDesktopSettings&) = delete;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Start();

  bool FSessionBus;
  QTimer FStart;
  std::unique_ptr<TQtXSettingsWatch> FXSettings;
  std::unique_ptr<TQtPortalSettings> FPortal;
};
