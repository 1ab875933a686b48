#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <optional>

// Follows the desktop's font on Wayland through the desktop portal's
// settings (org.freedesktop.portal.Settings): org.gnome.desktop.interface's
// font-name and text-scaling-factor, read once and then watched. Every call
// is asynchronous; nothing waits on the bus.
class TQtPortalSettings final : public QObject {
  Q_OBJECT

 public:
  // Connection: the session bus, which start-up found answering.
  explicit TQtPortalSettings(QDBusConnection Connection);

 public Q_SLOTS:
  void SettingChanged(const QString& Namespace, const QString& Key, const QDBusVariant& Value);

 private:
  void Read(const QString& Key);
  void Take(const QString& Key, const QVariant& Value);

  QDBusConnection FBus;
  std::optional<QString> FFontName;
  double FScaling = 1.0;
};
