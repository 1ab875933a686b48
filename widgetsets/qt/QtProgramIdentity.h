#pragma once

// Gives the application the window icon and the desktop entry that the
// program built into its Qt resources, under a convention like Windows'
// MAINICON: the icon's images as :/MAINICON/*.png, and the desktop entry as
// :/MAINICON/<desktop id>.desktop, whose file name is the id that desktops
// match windows to (Wayland's app id). Without them Qt's defaults stay.
// Needs the QGuiApplication.
void ApplyProgramIdentity();
