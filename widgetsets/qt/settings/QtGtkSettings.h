#pragma once

#include <optional>
#include <string>

// The process's GtkSettings, of the GTK that Qt's GTK theme has loaded; each
// does nothing, or gives nullopt, where GTK is not loaded.

// Tells GTK whether the desktop prefers dark programs (the portal's
// color-scheme), as GTK's own programs take it:
// gtk-application-prefer-dark-theme, which the theme watches.
void SetGtkPrefersDark(bool Dark);

// What GTK read from the desktop when the theme started it: the font's name
// (gtk-font-name, "DejaVu Sans 9") and on Wayland GNOME's text scaling, which
// GTK hands over as gtk-xft-dpi, 96 DPI times the scaling in 1/1024 DPI.
struct TGtkDesktop {
  std::string FontName;
  double TextScaling;
};
std::optional<TGtkDesktop> GtkDesktop();
