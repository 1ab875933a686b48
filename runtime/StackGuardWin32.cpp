#include <windows.h>

#include <cstdint>

// The guard that -fstack-protector-strong code compares on return, and the
// routine it calls when the copy on the stack was overwritten. GCC's libssp
// has both too, but seeds its guard from CryptoAPI (CryptAcquireContextA),
// which loads three DLLs before the program's entry; defining them here keeps
// that object out of the link.
//
// The guard is seeded by a TLS callback of the executable. The loader calls
// it on DLL_PROCESS_ATTACH after the executable's imports have started and
// before the C runtime's entry point, so no code of this image has run yet:
// no protected function has a frame on the stack that could return with the
// old value and be taken for an overflow. The callback itself is not
// protected.
// https://learn.microsoft.com/windows/win32/debug/pe-format#tls-callback-functions

namespace {

// RtlGenRandom, exported by advapi32 under this name on every Windows since
// XP; it needs no cryptographic provider.
// https://learn.microsoft.com/windows/win32/api/ntsecapi/nf-ntsecapi-rtlgenrandom
extern "C" __declspec(dllimport) BOOLEAN WINAPI SystemFunction036(PVOID Buffer, ULONG Length);

// Windows' status for an overrun stack buffer, as its own checks end with.
constexpr UINT StackBufferOverrun = 0xC0000409;

}  // namespace

extern "C" {

// A terminator value, kept where RtlGenRandom fails: its zero, line feed and
// 0xFF bytes stop the string copies that overflow most often.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler's guard code reads
uintptr_t __stack_chk_guard = 0xFF0A0D00;

// The stack is not to be trusted here: nothing is unwound and no handler of
// the process runs, which an overwritten frame might have pointed elsewhere.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler's guard code calls
[[noreturn]] void __stack_chk_fail() {
  HANDLE Stderr = GetStdHandle(STD_ERROR_HANDLE);
  if (Stderr != nullptr && Stderr != INVALID_HANDLE_VALUE) {
    static constexpr char Message[] = "*** stack smashing detected ***: terminated\n";
    DWORD Written = 0;
    WriteFile(Stderr, Message, sizeof(Message) - 1, &Written, nullptr);
  }
  TerminateProcess(GetCurrentProcess(), StackBufferOverrun);
  __builtin_unreachable();
}

}  // extern "C"

namespace {

__attribute__((no_stack_protector)) void WINAPI SeedStackGuard(PVOID /*Module*/, DWORD Reason,
                                                               PVOID /*Reserved*/) {
  if (Reason != DLL_PROCESS_ATTACH) return;
  uintptr_t Seed = 0;
  if (SystemFunction036(&Seed, sizeof(Seed)) && Seed != 0) {
    // One zero byte, as glibc's guard has: a string copy cannot write the
    // guard back after overrunning it.
    __stack_chk_guard = Seed & ~static_cast<uintptr_t>(0xFF);
  }
}

// Sorted by name between the C runtime's .CRT$XLA and .CRT$XLZ, which bound
// the executable's TLS callbacks; B runs before the runtime's own (C, D).
__attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK StackGuardCallback =
    SeedStackGuard;

}  // namespace
