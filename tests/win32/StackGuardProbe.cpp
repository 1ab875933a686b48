// A program for StackGuardTest: "guard FILE" writes the stack guard as a
// static constructor saw it and as main sees it; "overrun" writes past a
// buffer on the stack and returns, as an exploited overflow would.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

extern "C" uintptr_t __stack_chk_guard;  // NOLINT(bugprone-reserved-identifier): the guard read

namespace {

struct TSeenBeforeMain {
  uintptr_t Guard = __stack_chk_guard;
};
const TSeenBeforeMain SeenBeforeMain;

// The length comes from outside the compiler's sight, so it can neither warn
// of nor remove the overrun.
volatile size_t OverrunLength = 24;
const char Source[32] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

__attribute__((noinline)) void Overrun() {
  char Buffer[8];
  std::memcpy(Buffer, Source, OverrunLength);
  asm volatile("" : : "r"(Buffer) : "memory");
}

}  // namespace

int main(int Count, char** Arguments) {
  const std::string_view Mode = Count > 1 ? Arguments[1] : "";
  if (Mode == "overrun") {
    Overrun();
    return 0;  // not reached while the protector works
  }
  if (Mode == "guard" && Count > 2) {
    std::FILE* File = std::fopen(Arguments[2], "w");
    if (File == nullptr) return 2;
    std::fprintf(File, "%08lx %08lx\n", static_cast<unsigned long>(SeenBeforeMain.Guard),
                 static_cast<unsigned long>(__stack_chk_guard));
    return std::fclose(File) == 0 ? 0 : 2;
  }
  return 2;
}
