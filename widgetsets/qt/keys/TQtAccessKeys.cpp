#include "TQtAccessKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include "QtKeyLetter.h"

TQtAccessKeys::TQtAccessKeys() { qApp->installEventFilter(this); }

bool TQtAccessKeys::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType()) return false;
  const auto* Key = static_cast<const QKeyEvent*>(Event);
  if ((Key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
  // A Latin letter is Qt's own: its shortcut has had the key already. A key
  // with no text (Alt itself, F4) would type nothing, and is not read from
  // the server's keymap at every press of Alt.
  if ((Key->key() >= Qt::Key_A && Key->key() <= Qt::Key_Z) || Key->text().isEmpty()) {
    return false;
  }
  // The key goes to the focused widget first and then up to its parents:
  // looked at once.
  auto* Widget = static_cast<QWidget*>(Watched);
  QWidget* Focus = QApplication::focusWidget();
  if (Focus != nullptr ? Widget != Focus : !Widget->isWindow()) return false;
  const xkb_keysym_t Letter = KeyLetter(Key->nativeScanCode());
  if (Letter == XKB_KEY_NoSymbol) return false;
  const QKeySequence Wanted(Qt::ALT | static_cast<Qt::Key>(Qt::Key_A + (Letter - XKB_KEY_a)));
  for (QAbstractButton* Button : Widget->window()->findChildren<QAbstractButton*>()) {
    if (Button->isVisible() && Button->isEnabled() &&
        QKeySequence::mnemonic(Button->text()) == Wanted) {
      // What the button does for its shortcut (QAbstractButton::event).
      Button->animateClick();
      return true;
    }
  }
  return false;
}
