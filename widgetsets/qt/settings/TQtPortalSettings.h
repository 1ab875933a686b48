#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <optional>

// Follows the desktop through the desktop portal's settings
// (org.freedesktop.portal.Settings), read once and then watched:
// org.freedesktop.appearance's color-scheme, and where Fonts is set (on
// Wayland, which has no XSETTINGS) org.gnome.desktop.interface's font-name
// and text-scaling-factor. Every call is asynchronous; nothing waits on the
// bus.
class TQtPortalSettings final : public QObject {
  Q_OBJECT

 public:
  // Connection: the session bus, which start-up found answering.
  TQtPortalSettings(QDBusConnection Connection, bool Fonts);

 public Q_SLOTS:
  void SettingChanged(const QString& Namespace, const QString& Key, const QDBusVariant& Value);

 private:
  void Read(const QString& Namespace, const QString& Key);
  void Take(const QString& Namespace, const QString& Key, const QVariant& Value);
  void TakeFont(const QString& Key, const QVariant& Value);

  QDBusConnection FBus;
  bool FFonts;
  std::optional<QString> FFontName;
  double FScaling = 1.0;
};
