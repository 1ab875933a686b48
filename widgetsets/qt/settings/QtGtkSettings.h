#pragma once

// Tells the GTK that Qt's GTK theme has loaded into the process whether the
// desktop prefers dark programs (the portal's color-scheme), as GTK's own
// programs take it: GtkSettings' gtk-application-prefer-dark-theme, which the
// theme watches. Does nothing where GTK is not loaded.
void SetGtkPrefersDark(bool Dark);
