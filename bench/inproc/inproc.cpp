// In-process benchmarks of the program's own window: the DoIt handler alone,
// and 100,000 presses of the real button with what they do to the RSS.
// Run by bench/run on its Xvfb, after the program's Release build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "TApplication.h"
#include "procmem.h"
#include "qzv417u1.h"

namespace {

const std::string Answer = "26.565051177078";

// The native button behind buDoIt, found as a user finds it: by its text.
QAbstractButton* NativeDoIt() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* b : top->findChildren<QAbstractButton*>())
      if (b->text() == "DoIt") return b;
  return nullptr;
}

// A press as the mouse gives it: down and up in the middle of the button,
// then the events that follow (the label's repaint) handled.
void Press(QAbstractButton* Button) {
  const QPointF At(Button->width() / 2.0, Button->height() / 2.0);
  const QPointF Global = Button->mapToGlobal(At);
  QMouseEvent Down(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QMouseEvent Up(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(Button, &Down);
  QApplication::sendEvent(Button, &Up);
  Application->ProcessMessages();
}

void buDoItClick(benchmark::State& State) {
  for (auto _ : State) {
    QZV417f1->laAns->SetCaption("----");
    Application->ProcessMessages();
    const auto Start = std::chrono::steady_clock::now();
    QZV417f1->buDoItClick(QZV417f1->buDoIt);
    const std::string Shown = QZV417f1->laAns->Caption();
    const auto End = std::chrono::steady_clock::now();
    if (Shown != Answer) {
      State.SkipWithError(("laAns shows \"" + Shown + "\"").c_str());
      break;
    }
    State.SetIterationTime(std::chrono::duration<double>(End - Start).count());
  }
}

void Presses100000(benchmark::State& State) {
  QAbstractButton* Button = NativeDoIt();
  if (Button == nullptr) {
    State.SkipWithError("no native button shows DoIt");
    return;
  }
  for (auto _ : State) {
    State.PauseTiming();
    // What the first presses allocate for good (caches, the label's new
    // size) is not growth.
    for (int i = 0; i < 1000; i++) Press(Button);
    const long Before = proc_mem(getpid()).rss_kib;
    State.ResumeTiming();
    for (int i = 0; i < 100000; i++) Press(Button);
    State.PauseTiming();
    State.counters["rss_growth_kib"] = static_cast<double>(proc_mem(getpid()).rss_kib - Before);
    if (QZV417f1->laAns->Caption() != Answer) State.SkipWithError("laAns does not show the answer");
    State.ResumeTiming();
  }
}

double Min(const std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); }
double Max(const std::vector<double>& V) { return *std::max_element(V.begin(), V.end()); }

void Register() {
  for (auto* B : {benchmark::RegisterBenchmark("buDoItClick", buDoItClick)->UseManualTime(),
                  benchmark::RegisterBenchmark("Presses100000", Presses100000)
                      ->Iterations(1)
                      // Each repetition is 100,000 presses, some 30 s.
                      ->Repetitions(3)})
    B->ComputeStatistics("min", Min)->ComputeStatistics("max", Max)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RequireDerivedFormResource = true;
  Application->Initialize();
  Application->CreateForm(QZV417f1);
  QZV417f1->Show();
  Application->ProcessMessages();
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Application->Finalize();
  return 0;
}
