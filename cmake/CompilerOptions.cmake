# Warnings for the project's own targets (link qzv_warnings PRIVATE).
add_library(qzv_warnings INTERFACE)
target_compile_options(qzv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Werror)

if(WIN32)
  # Unicode throughout: every Windows call is the W form.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0600)
  # Only DLLs that ship with Windows: the C and C++ runtimes go in statically.
  # ASLR and DEP for every executable.
  add_link_options(-static -Wl,--dynamicbase -Wl,--nxcompat)
endif()

# Hardening of the Linux program, which tests/robustness checks with Debian's
# hardening-check: PIE, full RELRO (relocations read-only and bound at start),
# the stack protector, and glibc's checked string and memory calls, which need
# optimisation. The sanitizer trees turn it off: ASan's own checks stand in for
# _FORTIFY_SOURCE's, whose wrappers would keep calls from ASan's interceptors.
option(QZV_HARDENING "Build with the hardening flags (not on Windows)" ON)
if(NOT WIN32 AND QZV_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro,-z,now)
endif()
