#pragma once

#include <QFont>
#include <QString>

// The font Qt's GTK theme makes at start of the desktop's font name ("DejaVu
// Sans 14"), so that a change while the program runs gives what a new start
// would: the family is what comes before the last blank, the size in whole
// points what comes after it, times TextScaling (GNOME's text scaling).
QFont DesktopFont(const QString& GtkFontName, double TextScaling = 1.0);

// Whether the application's fonts come from the desktop's GTK settings: Qt's
// GTK theme is in use, which has loaded GTK into the process.
bool FontsFollowGtk();

// Makes Font the application font unless it is that already; every widget
// then gets a FontChange, on which its form scales.
void FollowDesktopFont(const QFont& Font);

// On Wayland, where Qt's GTK theme takes the desktop's font at start
// without GNOME's text scaling: makes the font with it the application font,
// from what GTK has read already (GtkDesktop), so that the first frame is
// drawn at it. Elsewhere does nothing.
void TakeGtkTextScaling();
