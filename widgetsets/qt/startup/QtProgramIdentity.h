#pragma once

class QWidget;

// Gives the application the window icon and the desktop entry that the
// program built into its Qt resources, under a convention like Windows'
// MAINICON: the icon's images as :/MAINICON/*.png, and the desktop entry as
// :/MAINICON/<desktop id>.desktop, whose file name is the id that desktops
// match windows to (Wayland's app id). Without them Qt's defaults stay.
// Both need the QGuiApplication.

// The desktop entry, which Wayland's app id is sent from when a window is
// first shown.
void ApplyDesktopEntry();

// The icon, once Window has shown its first frame: decoding the images and
// sending them to the X server (_NET_WM_ICON) would otherwise come before
// it. Once for the program; every window has it from then on.
void ApplyWindowIconAfterFirstFrame(QWidget& Window);
