#pragma once

#include <QObject>

// Access keys in every keyboard layout: Alt with a key whose character is no
// Latin letter (a Cyrillic, Hebrew, Greek or Arabic one, or the "/" or ";"
// that some of these layouts put on a letter's key) presses the button whose
// mnemonic is the key's Latin letter (KeyLetter), as Qt presses it for Alt
// and a Latin letter. The key is then not typed into the focused field.
class TQtAccessKeys final : public QObject {
 public:
  // Watches every key press of the application.
  TQtAccessKeys();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};
