# qzv_add_test(NAME SOURCE... LABELS LABEL... [OWN_PROCESS CASE...]
#              [PROPERTIES NAME VALUE...]): a GoogleTest executable registered
# with CTest, each entry carrying the LABELS (under Wine windows as well) and
# the test PROPERTIES.
#
# The entry NAME (labelled shared as well) runs all its cases in one process.
# Under Wine it is the only one, since every process start costs seconds
# there; natively each case is an entry of its own as well, and NAME shows on
# this widget set too any case that depends on what an earlier one left
# (./test shuffles the order). The sanitizer and clang trees leave NAME out
# (CMakePresets.json): each case runs once there.
#
# OWN_PROCESS: the cases (full names, Suite.Case) that leave their process in
# a state that nothing undoes, such as a terminated application. NAME leaves
# them out; under Wine each is an entry NAME.Suite.Case of its own.
if(CMAKE_CROSSCOMPILING)
  # Debian ships the sources; the Windows build compiles them itself.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  if(NOT TARGET gtest_main)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  # Newer GoogleTest sources define the namespaced names themselves.
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# What hardening-check leaves out for the Linux programs (tests/robustness,
# tests/install/deb-hardening). Control-flow protection: Debian's start files
# carry no IBT/SHSTK note, so the linker drops it from every program. Branch
# protection is AArch64's, which the hardening-check of Debian 13 checks on
# every architecture; that of Debian 12 has no such check, nor its option.
if(NOT CMAKE_CROSSCOMPILING)
  set(QZV_HARDENING_CHECK_OPTIONS --nocfprotection)
  execute_process(COMMAND hardening-check --help OUTPUT_VARIABLE hardening_help ERROR_QUIET)
  if(hardening_help MATCHES "--nobranchprotection")
    list(APPEND QZV_HARDENING_CHECK_OPTIONS --nobranchprotection)
  endif()
endif()

# QZV_TEST_OPTIMIZATION: compile options for the tests' own code, after the
# build type's. The sanitizer tree builds it with -Og, in a third of the time
# that GCC takes to instrument it at -O2: what it tests keeps the tree's
# flags, and the linux tree, which builds the same test sources with the same
# GCC at -O2, keeps the warnings that only an optimising build gives.
set(QZV_TEST_OPTIMIZATION "" CACHE STRING "Compile options for the tests' own sources")
# qzv_test_code(TARGET): gives those options to TARGET's sources of tests/ (in
# the folder that made TARGET, whose source properties they are).
function(qzv_test_code target)
  if(NOT QZV_TEST_OPTIMIZATION)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(path MATCHES "^${PROJECT_SOURCE_DIR}/tests/.*\\.cpp$")
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${QZV_TEST_OPTIMIZATION})
    endif()
  endforeach()
endfunction()

# Every test carries labels, so that a run can pick its kind (ctest -L unit):
#   unit     fast, in-process, needs no display
#   window   opens real windows from the test executables
#   program  the built program, started or read from outside
#   install  the installed tree and the packages
#   windows  runs under Wine, beside one of the others
# and, beside those, what picks a tree's share of them (CMakePresets.json):
#   shared     a GoogleTest executable's cases, all in one process
#   sanitizer  a program test that the sanitizer tree runs as well
# qzv_add_test(NAME SOURCE... LABELS LABEL...): the test executable's labels;
# under Wine it carries windows as well.
function(qzv_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;OWN_PROCESS;PROPERTIES")
  if(NOT arg_LABELS)
    message(FATAL_ERROR "qzv_add_test(${name}): give its LABELS")
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE GTest::gtest_main qzv_warnings)
  qzv_test_code(${name})
  set(shared_filter)
  if(arg_OWN_PROCESS)
    list(JOIN arg_OWN_PROCESS ":" own)
    set(shared_filter --gtest_filter=-${own})
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(labels ${arg_LABELS} windows)
    add_test(NAME ${name} COMMAND ${name} ${shared_filter})
    foreach(case IN LISTS arg_OWN_PROCESS)
      add_test(NAME ${name}.${case} COMMAND ${name} --gtest_filter=${case})
      list(APPEND entries ${name}.${case})
    endforeach()
    # cmake/wine-run runs one program of the prefix at a time; the lock lets
    # CTest wait its turn before a test's clock starts.
    set_tests_properties(${name} ${entries} PROPERTIES RESOURCE_LOCK wineprefix
                         LABELS "${labels}" ${arg_PROPERTIES})
    set_tests_properties(${name} PROPERTIES LABELS "${labels};shared")
  else()
    # The CTest names are GoogleTest's own: each table names its cases, and a
    # case's value printed into its name would be bytes and pointers.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS "${arg_LABELS}" ${arg_PROPERTIES})
    # The caller's launcher (a display of its own for a window test), which
    # CMake puts before the target only where the command names it.
    add_test(NAME ${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>
                                  ${shared_filter})
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS};shared" ${arg_PROPERTIES})
  endif()
endfunction()
