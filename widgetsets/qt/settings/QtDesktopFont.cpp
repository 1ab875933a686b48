#include "QtDesktopFont.h"

#include <dlfcn.h>

#include <QApplication>

#include "QtGtkSettings.h"

QFont DesktopFont(const QString& GtkFontName, double TextScaling) {
  const qsizetype Split = GtkFontName.lastIndexOf(QLatin1Char(' '));
  const double Points = QStringView(GtkFontName).mid(Split + 1).toFloat() * TextScaling;
  // The theme hands its float size to QFont's int constructor.
  return {GtkFontName.left(Split), static_cast<int>(Points)};
}

bool FontsFollowGtk() {
  // RTLD_NOLOAD only looks: a handle if GTK is there, nothing loaded if not.
  void* Gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (Gtk == nullptr) return false;
  dlclose(Gtk);
  return true;
}

void FollowDesktopFont(const QFont& Font) {
  if (QApplication::font() != Font) QApplication::setFont(Font);
}

void TakeGtkTextScaling() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !FontsFollowGtk()) {
    return;
  }
  const std::optional<TGtkDesktop> Desktop = GtkDesktop();
  if (Desktop && Desktop->TextScaling != 1.0) {
    FollowDesktopFont(DesktopFont(QString::fromStdString(Desktop->FontName), Desktop->TextScaling));
  }
}
