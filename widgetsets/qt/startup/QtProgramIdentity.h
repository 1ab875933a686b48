#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>

// Gives the application the window icon and the desktop entry that the
// program built into its Qt resources, under a convention like Windows'
// MAINICON: the icon's images as :/MAINICON/<name>.argb (IconImages), and
// the desktop entry as :/MAINICON/<desktop id>.desktop, whose file name is the id that desktops
// match windows to (Wayland's app id). Without them Qt's defaults stay.
// Both need the QGuiApplication.

// The desktop entry, which Wayland's app id is sent from when a window is
// first shown.
void ApplyDesktopEntry();

// The icon, once for the program: every window has it from then on. Called
// after the first frame, which sending the images to the X server
// (_NET_WM_ICON) would otherwise delay.
void ApplyWindowIcon();

// The images of an icon stored as X11's _NET_WM_ICON holds them, every
// number little-endian (tools/IconPixels.cpp writes it): width, height, then
// the rows of 0xAARRGGBB pixels, image after image. A table cut short ends
// at the last whole image.
QList<QImage> IconImages(QByteArrayView Pixels);
