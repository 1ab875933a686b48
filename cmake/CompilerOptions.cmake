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
