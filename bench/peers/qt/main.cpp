// The QZV417 window written straight against Qt 6 Widgets, as the yardstick.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "../answer.h"
#include "StartupTrace.h"

// Marks the first frame as our program does: once the events queued by the
// first paint, its flush to the screen among them, are handled.
class FirstFrame : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, [] { StartupTrace("first-frame"); });
    }
    return false;
  }
};

int main(int argc, char** argv) {
  StartupTrace("main");
  QApplication app(argc, argv);
  StartupTrace("qapplication");
  QWidget form;
  form.setWindowTitle("QZV417, vers 07 Oct 17");
  form.move(567, 285);
  form.resize(265, 140);

  // Created in tab order: Quit, the six edits, DoIt.
  auto* quit = new QPushButton("&Quit", &form);
  quit->setGeometry(160, 64, 75, 25);
  const char* texts[] = {"70", "30", "10", "20", "40", "50"};
  for (int i = 0; i < 6; i++)
    (new QLineEdit(texts[i], &form))->setGeometry(8 + 64 * (i % 2), 8 + 37 * (i / 2), 48, 23);
  auto* doIt = new QPushButton("DoIt", &form);
  doIt->setGeometry(160, 24, 75, 25);
  auto* ansText = new QLabel("Answer is: ", &form);
  ansText->move(8, 112);
  ansText->adjustSize();
  auto* ans = new QLabel("----", &form);
  ans->move(80, 112);
  ans->adjustSize();

  QObject::connect(quit, &QPushButton::clicked, &form, &QWidget::close);
  QObject::connect(doIt, &QPushButton::clicked, ans, [ans] {
    ans->setText(peer_answer());
    ans->adjustSize();
  });
  StartupTrace("widgets");
  FirstFrame firstFrame;
  form.installEventFilter(&firstFrame);
  form.show();
  StartupTrace("show");
  return app.exec();
}
