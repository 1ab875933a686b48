#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call of OnSignal from the event
// loop, on the GUI thread (the handler only writes to a pipe that the loop
// watches), so that the program ends as a close request ends it. Until it
// watches, start-up's own handler (StartupGuard.h) ends the program at
// once. A signal ignored at start stays ignored; the handling from before
// comes back when the watcher is destroyed.
class TQtSignalWatcher : public QObject {
 public:
  explicit TQtSignalWatcher(std::function<void()> OnSignal);
  ~TQtSignalWatcher() override;
  // Catches the signals from now on and has the event loop watch the pipe;
  // needs the Qt application object. Called once start-up has shown its
  // first frame, from the event loop.
  void WatchFromEventLoop();
  TQtSignalWatcher(const TQtSignalWatcher&) = delete;
  TQtSignalWatcher& operator=(const TQtSignalWatcher&) = delete;

 private:
  std::function<void()> FOnSignal;
  QSocketNotifier* FNotifier = nullptr;
};
