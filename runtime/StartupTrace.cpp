/*
 * Collects up to 32 named times in a static array and writes them out as one line when the process
 * exits normally.
 */
#include "StartupTrace.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

struct TStep {
  const char* Name;
  long long Microseconds;
};

struct TTrace {
  std::array<TStep, 32> Steps{};
  size_t Count = 0;
};
TTrace Trace;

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
}

}  // namespace

void StartupTrace(const char* Step) noexcept {
  // Once the array is full, later steps are dropped silently.
  if (Trace.Count == Trace.Steps.size()) return;
  // The first step registers the writer, so a run that records nothing registers none.
  if (Trace.Count == 0) std::atexit(WriteTrace);
  const auto Now = std::chrono::system_clock::now().time_since_epoch();
  // Only the pointer is stored, so Step must stay valid until exit, as a string literal does.
  Trace.Steps[Trace.Count++] = {Step,
                                std::chrono::duration_cast<std::chrono::microseconds>(Now).count()};
}
