#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Has a screen reader speak a text that changed away from the focus, such
// as a label's. On the accessibility bus it is a notification of its
// window that is shown anew with each text: screen readers speak a
// notification when it shows, whatever has the focus. Qt 6.4 sends no
// AT-SPI announcement, and Orca 43 listens for none; a label's name change
// it speaks only for the focused control, and a description change Qt 6.4
// sends with an object where Orca expects the text.
class TQtAnnouncer : public QObject {
 public:
  // The window's announcer, made with the first announcement.
  static TQtAnnouncer& Of(QWidget& Window);

  void Announce(const QString& Text);
  const QString& Text() const { return FText; }
  QWidget* Window() const;

 private:
  explicit TQtAnnouncer(QWidget& Window);

  QString FText;
};
