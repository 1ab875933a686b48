/*
 * Asks the desktop portal over D-Bus for the colour scheme and, where fonts are wanted, the font
 * name and text scaling. Replies to the first reads and later change signals meet in Take, which
 * sorts them by namespace. Name and scaling arrive separately, so TakeFont remembers both and
 * applies them together.
 */
#include "TQtPortalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "QtDesktopFont.h"
#include "QtGtkSettings.h"

namespace {

// https://flatpak.github.io/xdg-desktop-portal/docs/doc-org.freedesktop.portal.Settings.html
const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString Desktop = QStringLiteral("org.gnome.desktop.interface");
const QString FontName = QStringLiteral("font-name");
const QString TextScaling = QStringLiteral("text-scaling-factor");
const QString Appearance = QStringLiteral("org.freedesktop.appearance");
const QString ColorScheme = QStringLiteral("color-scheme");
// color-scheme's values: 0 no preference, 1 prefer dark, 2 prefer light.
constexpr uint PreferDark = 1;

// Read answers a variant that holds the value in a variant of its own.
QVariant Unwrapped(QVariant Value) {
  // Peels at most two layers: a signal's bare value passes through unchanged, while a Read reply
  // loses the layer still left after variant().
  for (int Depth = 0; Depth < 2 && Value.metaType() == QMetaType::fromType<QDBusVariant>();
       ++Depth) {
    Value = Value.value<QDBusVariant>().variant();
  }
  return Value;
}

}  // namespace

TQtPortalSettings::TQtPortalSettings(QDBusConnection Connection, bool Fonts)
    : FBus(std::move(Connection)), FFonts(Fonts) {
  // Subscribed before the reads, so that a change made meanwhile is not missed. The signature is
  // matched as text at run time and must stay in step with the slot's.
  FBus.connect(Service, Path, Interface, QStringLiteral("SettingChanged"), this,
               SLOT(SettingChanged(QString, QString, QDBusVariant)));
  Read(Appearance, ColorScheme);
  if (!FFonts) return;
  Read(Desktop, FontName);
  Read(Desktop, TextScaling);
}

void TQtPortalSettings::Read(const QString& Namespace, const QString& Key) {
  QDBusMessage Call =
      QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Read"));
  Call << Namespace << Key;
  auto* Watcher = new QDBusPendingCallWatcher(FBus.asyncCall(Call), this);
  connect(Watcher, &QDBusPendingCallWatcher::finished, this,
          [this, Namespace, Key](QDBusPendingCallWatcher* Finished) {
            // Deferred, because the watcher is still emitting its signal and is read on the next
            // line.
            Finished->deleteLater();
            const QDBusPendingReply<QDBusVariant> Reply = *Finished;
            // No portal, or one without this setting: nothing to follow.
            if (Reply.isValid()) Take(Namespace, Key, Unwrapped(Reply.value().variant()));
          });
}

void TQtPortalSettings::SettingChanged(const QString& Namespace, const QString& Key,
                                       const QDBusVariant& Value) {
  Take(Namespace, Key, Unwrapped(Value.variant()));
}

void TQtPortalSettings::Take(const QString& Namespace, const QString& Key, const QVariant& Value) {
  if (Namespace == Appearance && Key == ColorScheme &&
      Value.metaType() == QMetaType::fromType<uint>()) {
    // Both 0 and 2 give false here.
    SetGtkPrefersDark(Value.toUInt() == PreferDark);
  } else if (Namespace == Desktop && FFonts) {
    // Signals come for every namespace, even where fonts were never read, hence FFonts is tested
    // again.
    TakeFont(Key, Value);
  }
}

void TQtPortalSettings::TakeFont(const QString& Key, const QVariant& Value) {
  if (Key == FontName && Value.metaType() == QMetaType::fromType<QString>()) {
    FFontName = Value.toString();
  } else if (Key == TextScaling && Value.metaType() == QMetaType::fromType<double>()) {
    // NaN fails both comparisons, so the negated test rejects it too and the earlier scaling
    // stays.
    const double Scaling = Value.toDouble();
    // The range of GNOME's schema for it; anything else is no value of its.
    if (!(Scaling >= 0.5 && Scaling <= 3.0)) return;
    // A scaling of 1.25 that comes before the name is only stored; the name's arrival then applies
    // both.
    FScaling = Scaling;
  } else {
    return;
  }
  // The font's size is only known once font-name has come.
  if (FFontName) FollowDesktopFont(DesktopFont(*FFontName, FScaling));
}
