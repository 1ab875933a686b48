/*
 * StartupTrace fills a fixed array, and its first call registers WriteTrace, which empties the
 * array into the file at exit; nothing is locked, so calls must not overlap.
 */
#include "StartupTrace.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

struct TStep {
  // The pointer is kept, not the text, so it must stay valid until exit, as a string literal does.
  const char* Name;
  long long Microseconds;
};

struct TTrace {
  std::array<TStep, 32> Steps{};
  size_t Count = 0;
};
TTrace Trace;
bool Registered = false;

void WriteTrace() {
  const char* Path = std::getenv("QZV_STARTUP_TRACE_FILE");
  if (Path == nullptr || Trace.Count == 0) return;
  std::FILE* File = std::fopen(Path, "a");
  if (File == nullptr) return;
  for (size_t I = 0; I < Trace.Count; ++I) {
    std::fprintf(File, "%s%s=%lld", I == 0 ? "" : " ", Trace.Steps[I].Name,
                 Trace.Steps[I].Microseconds);
  }
  std::fputc('\n', File);
  std::fclose(File);
  // A second run of the handler then finds no steps and writes no second line.
  Trace.Count = 0;
}

}  // namespace

void StartupTrace(const char* Step) noexcept {
  // A 33rd step is dropped.
  if (Trace.Count == Trace.Steps.size()) return;
  if (!Registered) {
    Registered = true;
    std::atexit(WriteTrace);
#ifndef _WIN32
    // The Linux program leaves through quick_exit (QZV417.cpp); exit() is
    // taken where Qt ends it.
    std::at_quick_exit(WriteTrace);
#endif
  }
  const auto Now = std::chrono::system_clock::now().time_since_epoch();
  Trace.Steps[Trace.Count++] = {Step,
                                std::chrono::duration_cast<std::chrono::microseconds>(Now).count()};
}
