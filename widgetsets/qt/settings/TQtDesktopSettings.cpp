#include "TQtDesktopSettings.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <cstdlib>

#include "QtDesktopFont.h"
#include "TQtPaletteWatch.h"
#include "TQtPortalSettings.h"
#include "TQtXSettingsWatch.h"

namespace {

// The screen that DISPLAY names, which Qt's connection opened by default.
int DefaultScreen() {
  char* Host = nullptr;
  int Display = 0, Screen = 0;
  if (xcb_parse_display(nullptr, &Host, &Display, &Screen) == 0) return 0;
  std::free(Host);  // xcb's to free
  return Screen;
}

}  // namespace

TQtDesktopSettings::TQtDesktopSettings(bool SessionBus) : FSessionBus(SessionBus) {}

TQtDesktopSettings::~TQtDesktopSettings() {
  if (FXSettings) QCoreApplication::instance()->removeNativeEventFilter(FXSettings.get());
}

void TQtDesktopSettings::Start() {
  if (FStarted) return;
  FStarted = true;
  // Without Qt's GTK theme a start takes no font or theme from the desktop,
  // and the window keeps Qt's while it runs as well.
  if (!FontsFollowGtk()) return;
  FPalette = std::make_unique<TQtPaletteWatch>();
  // The theme has the portal's font-name at start already; its text scaling
  // and the color-scheme are taken from here on at every start, as they are
  // while the program runs.
  const bool Wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  if (FSessionBus) {
    FPortal = std::make_unique<TQtPortalSettings>(QDBusConnection::sessionBus(), Wayland);
  }
  if (Wayland) return;
  if (const auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    FXSettings = std::make_unique<TQtXSettingsWatch>(
        X11->connection(), DefaultScreen(), [](const std::string& Name) {
          FollowDesktopFont(DesktopFont(QString::fromStdString(Name)));
        });
    QCoreApplication::instance()->installNativeEventFilter(FXSettings.get());
  }
}
