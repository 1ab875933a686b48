#include "TQtEdit.h"

#include "QtText.h"
#include "TWidgetSet.h"
#include "Utf.h"

TQtEdit::TQtEdit(const QString& Name, QWidget* Parent) : QLineEdit(Parent) {
  // Typing and pasting stop there, as they do in a native edit.
  setMaxLength(static_cast<int>(MaxEditLength));
  // An edit has no caption of its own to be announced by.
  setAccessibleName(Name);
}

void TQtEdit::SetText(const QString& Text) {
  const std::u16string_view Units(reinterpret_cast<const char16_t*>(Text.utf16()),
                                  static_cast<size_t>(Text.size()));
  setText(Text.left(static_cast<qsizetype>(Utf16PrefixLength(Units, MaxEditLength))));
}
