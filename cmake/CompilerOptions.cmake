# Warnings for the project's own targets (link qzv_warnings PRIVATE).
add_library(qzv_warnings INTERFACE)
# -Wshadow=local is GCC's: clang rejects it, and so would clangd and
# clang-tidy reading compile_commands.json of a GCC build.
target_compile_options(qzv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
# Warnings stop the developer builds (the presets and ./test turn it on). Off
# by default, so that a distribution's newer compiler, with warnings this
# tree has never met, still builds the package.
option(QZV_WERROR "Treat the project's warnings as errors" OFF)
if(QZV_WERROR)
  target_compile_options(qzv_warnings INTERFACE -Werror)
endif()

if(WIN32)
  # Unicode throughout: every Windows call is the W form.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0600)
  # Only DLLs that ship with Windows: the C++ runtime and mingw's own
  # libraries go in statically; the C runtime is Windows' msvcrt.dll.
  # ASLR and DEP for every executable.
  add_link_options(-static -Wl,--dynamicbase -Wl,--nxcompat)
  # The stack protector, its guard and failure routine our own
  # (runtime/StackGuardWin32.cpp), which keeps libssp out of the link. NO_SEH:
  # exceptions unwind by DWARF-2 tables and no code of ours or of the static
  # runtimes registers a frame-based SEH handler (tests/win32 looks for one),
  # so Windows may refuse to call any handler that points into this image, as
  # an overwritten SEH record on the stack would.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--no-seh)
  # No link time in the header, so that the same sources give the same bytes.
  add_link_options(-Wl,--no-insert-timestamp)
  # Optimised for size: the program's code runs for microseconds between
  # the window system's messages, and what it weighs is what every user
  # downloads and Windows maps in at start (45 KB less of 667 than -O2).
  # Options come after the build type's flags, so this -O is the one taken.
  add_compile_options(-Os)
endif()

# The packages' builds (./package) write the sources' paths relative to the
# source tree, so that the bytes do not depend on where the tree is. Off
# elsewhere: debuggers find the sources by their full paths.
option(QZV_MAP_SOURCE_PATH "Record source paths relative to the source tree" OFF)
if(QZV_MAP_SOURCE_PATH)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endif()

# Hardening of the Linux program, which tests/robustness checks with Debian's
# hardening-check: PIE, full RELRO (relocations read-only and bound at start),
# the stack protector with probes that keep the stack from jumping over its
# guard page, and glibc's checked string and memory calls (level 3 also checks
# sizes known only at run time), which need optimisation. The sanitizer trees
# turn it off: ASan's own checks stand in for _FORTIFY_SOURCE's, whose
# wrappers would keep calls from ASan's interceptors.
option(QZV_HARDENING "Build with the hardening flags (not on Windows)" ON)
# The optimised build types, and a distribution's build (type None), whose
# CXXFLAGS bring their own -O2 and _FORTIFY_SOURCE=2.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" OR
   " ${CMAKE_CXX_FLAGS} " MATCHES " -O([1-3gsz]|fast)? ")
  set(QZV_OPTIMISED ON)
else()
  set(QZV_OPTIMISED OFF)
endif()
if(NOT WIN32 AND QZV_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  if(QZV_OPTIMISED)
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
  endif()
  add_link_options(-Wl,-z,relro,-z,now)
endif()

# The optimised Linux builds weigh the program's executable, not its speed:
# its own code runs for microseconds at a time, while the kernel maps in the
# executable's pages around every page that start-up touches (a folio, or
# fault-around's 64 KiB), so that nearly all of it is resident from the
# first frame. qzv_program_code() in the folders of the program's code (not
# the tests', whose options and precompiled headers stay the tree's) makes
# it -Os: 125 KB of code against -O2's 224. Options come after the build
# type's and CXXFLAGS' -O, so this one is taken.
function(qzv_program_code)
  if(NOT WIN32 AND QZV_OPTIMISED)
    add_compile_options(-Os)
  endif()
endfunction()
# Packed relative relocations (DT_RELR, glibc 2.36) shrink the table the
# loader reads from the executable from 23 KB to 9.
if(NOT WIN32 AND QZV_OPTIMISED)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -Wl,-z,pack-relative-relocs QZV_HAS_PACK_RELATIVE_RELOCS)
  if(QZV_HAS_PACK_RELATIVE_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()
