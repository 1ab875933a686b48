#include "TQtPortalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "QtDesktopFont.h"

namespace {

// https://flatpak.github.io/xdg-desktop-portal/docs/doc-org.freedesktop.portal.Settings.html
const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString Desktop = QStringLiteral("org.gnome.desktop.interface");
const QString FontName = QStringLiteral("font-name");
const QString TextScaling = QStringLiteral("text-scaling-factor");

// Read answers a variant that holds the value in a variant of its own.
QVariant Unwrapped(QVariant Value) {
  for (int Depth = 0; Depth < 2 && Value.metaType() == QMetaType::fromType<QDBusVariant>();
       ++Depth) {
    Value = Value.value<QDBusVariant>().variant();
  }
  return Value;
}

}  // namespace

TQtPortalSettings::TQtPortalSettings(QDBusConnection Connection) : FBus(std::move(Connection)) {
  FBus.connect(Service, Path, Interface, QStringLiteral("SettingChanged"), this,
               SLOT(SettingChanged(QString, QString, QDBusVariant)));
  Read(FontName);
  Read(TextScaling);
}

void TQtPortalSettings::Read(const QString& Key) {
  QDBusMessage Call =
      QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Read"));
  Call << Desktop << Key;
  auto* Watcher = new QDBusPendingCallWatcher(FBus.asyncCall(Call), this);
  connect(Watcher, &QDBusPendingCallWatcher::finished, this,
          [this, Key](QDBusPendingCallWatcher* Finished) {
            Finished->deleteLater();
            const QDBusPendingReply<QDBusVariant> Reply = *Finished;
            // No portal, or one without these settings: nothing to follow.
            if (Reply.isValid()) Take(Key, Unwrapped(Reply.value().variant()));
          });
}

void TQtPortalSettings::SettingChanged(const QString& Namespace, const QString& Key,
                                       const QDBusVariant& Value) {
  if (Namespace == Desktop) Take(Key, Unwrapped(Value.variant()));
}

void TQtPortalSettings::Take(const QString& Key, const QVariant& Value) {
  if (Key == FontName && Value.metaType() == QMetaType::fromType<QString>()) {
    FFontName = Value.toString();
  } else if (Key == TextScaling && Value.metaType() == QMetaType::fromType<double>()) {
    const double Scaling = Value.toDouble();
    // The range of GNOME's schema for it; anything else is no value of its.
    if (!(Scaling >= 0.5 && Scaling <= 3.0)) return;
    FScaling = Scaling;
  } else {
    return;
  }
  // The font's size is only known once font-name has come.
  if (FFontName) FollowDesktopFont(DesktopFont(*FFontName, FScaling));
}
