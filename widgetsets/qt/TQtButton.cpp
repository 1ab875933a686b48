#include "TQtButton.h"

#include <QKeyEvent>

TQtButton::TQtButton(TWidgetEvents& Events, QWidget* Parent) : QPushButton(Parent) {
  connect(this, &QPushButton::clicked, [&Events] { Events.Clicked(); });
}

// Return on the main keyboard and Enter on the keypad (which comes with the
// keypad modifier); with any other modifier the key is not the button's.
void TQtButton::keyPressEvent(QKeyEvent* Event) {
  const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers Others = Event->modifiers() & ~Qt::KeypadModifier;
  if (Enter && Others == Qt::NoModifier) {
    click();
    return;
  }
  QPushButton::keyPressEvent(Event);
}
