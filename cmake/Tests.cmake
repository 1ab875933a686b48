# qzv_add_test(NAME SOURCE...): a GoogleTest executable registered with CTest.
# Natively each case is its own CTest entry. Under Wine every process start
# costs seconds, so there an executable is one entry that runs all its cases.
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

# Every test carries labels, so that a run can pick its kind (ctest -L unit):
#   unit     fast, in-process, needs no display
#   window   opens real windows from the test executables
#   program  the built program, started or read from outside
#   install  the installed tree and the packages
#   windows  runs under Wine, beside one of the others
# qzv_add_test(NAME SOURCE... LABELS LABEL...): the test executable's labels;
# under Wine it carries windows as well.
function(qzv_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  if(NOT arg_LABELS)
    message(FATAL_ERROR "qzv_add_test(${name}): give its LABELS")
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE GTest::gtest_main qzv_warnings)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    # cmake/wine-run runs one program of the prefix at a time; the lock lets
    # CTest wait its turn before a test's clock starts.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wineprefix
                         LABELS "${arg_LABELS};windows")
  else()
    # The CTest names are GoogleTest's own: each table names its cases, and a
    # case's value printed into its name would be bytes and pointers.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()
