#pragma once

#include <QObject>

// Keeps the application's palette the one a fresh start would take, where
// that is the style's own palette for the desktop's light or dark theme (Qt's
// GTK theme with the Fusion style). Qt 6.4 announces a new GTK theme, or a
// new preference for a dark one, with QEvent::ThemeChange to every window but
// keeps the palette its platform theme made at start; the style's standard
// palette is made anew for the theme of the moment.
class TQtPaletteWatch final : public QObject {
 public:
  // Decides, from the palette of now, whether it follows: not where the
  // platform theme or the user gave a palette of their own.
  TQtPaletteWatch();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool FFollows;
};
