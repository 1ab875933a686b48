/*
 * Checks the stack protector from outside: one run of a probe program reports its guard through a
 * temporary file, to be compared with this process's own, and another overruns a buffer and is
 * judged by its exit code.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "OtherProcess.h"

extern "C" uintptr_t __stack_chk_guard;  // NOLINT(bugprone-reserved-identifier): the guard read

namespace {

// The value the guard keeps when it is never seeded.
constexpr uintptr_t Unseeded = 0xFF0A0D00;

struct TProbeGuard {
  uintptr_t BeforeMain = 0;
  uintptr_t InMain = 0;
};

TProbeGuard ProbeGuard() {
  wchar_t Folder[MAX_PATH] = {};
  wchar_t Path[MAX_PATH] = {};
  EXPECT_NE(GetTempPathW(MAX_PATH, Folder), 0U);
  // Passing 0 makes the call create the file, so a probe that writes nothing leaves it empty and
  // the fscanf count fails.
  EXPECT_NE(GetTempFileNameW(Folder, L"ssp", 0, Path), 0U);
  const int Code =
      RunOtherProcess(BesideThisProgram(L"stack_guard_probe.exe") + L" guard \"" + Path + L"\"");
  EXPECT_EQ(Code, 0);
  unsigned long BeforeMain = 0, InMain = 0;
  if (std::FILE* File = _wfopen(Path, L"r")) {
    EXPECT_EQ(std::fscanf(File, "%lx %lx", &BeforeMain, &InMain), 2);
    std::fclose(File);
  }
  DeleteFileW(Path);
  return {BeforeMain, InMain};
}

TEST(StackGuard, IsRandomPerProcessAndSetBeforeStaticConstructors) {
  const TProbeGuard Probe = ProbeGuard();
  EXPECT_EQ(Probe.BeforeMain, Probe.InMain) << "the guard changed after a constructor ran";
  for (const uintptr_t Guard : {Probe.InMain, __stack_chk_guard}) {
    // Needed beside the low-byte check, which the unseeded value passes too: 0xFF0A0D00 & 0xFF is
    // 0.
    EXPECT_NE(Guard, Unseeded);
    EXPECT_EQ(Guard & 0xFF, 0U) << "no zero byte to stop a string copy";
  }
  EXPECT_NE(Probe.InMain, __stack_chk_guard) << "two processes with one guard";
}

TEST(StackGuard, OverrunEndsTheProcessAsWindowsDoes) {
  const int Code = RunOtherProcess(BesideThisProgram(L"stack_guard_probe.exe") + L" overrun");
  // As an int this status is negative, -1073740791; the cast restores the unsigned value.
  EXPECT_EQ(static_cast<DWORD>(Code), 0xC0000409U);  // STATUS_STACK_BUFFER_OVERRUN
}

}  // namespace
