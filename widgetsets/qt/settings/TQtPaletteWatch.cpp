#include "TQtPaletteWatch.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QStyle>

TQtPaletteWatch::TQtPaletteWatch()
    : FFollows(QApplication::palette() == QApplication::style()->standardPalette()) {
  if (FFollows) qApp->installEventFilter(this);
}

bool TQtPaletteWatch::eventFilter(QObject* /*Watched*/, QEvent* Event) {
  // Every window is told; the palette is set once, and again only when the
  // theme's differs from it. Setting it repaints every widget.
  if (Event->type() == QEvent::ThemeChange) {
    const QPalette Theme = QApplication::style()->standardPalette();
    if (QApplication::palette() != Theme) QApplication::setPalette(Theme);
  }
  return false;
}
