#include "QtDesktopFont.h"

#include <dlfcn.h>

#include <QApplication>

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
