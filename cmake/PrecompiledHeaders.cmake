# QZV_PRECOMPILED_HEADERS: the Qt widget set's sources and the tests' read
# their Qt and GoogleTest headers from one precompiled header per target;
# parsing those headers was most of each file's compile time. On in the GCC
# developer trees (linux, linux-asan); off by default, in the packages'
# builds and in the clang tree, whose compile database clang-tidy and clangd
# read, and whose build, without it, shows a source that lacks an include.
option(QZV_PRECOMPILED_HEADERS "Precompile the Qt and GoogleTest headers" OFF)
if(NOT QZV_PRECOMPILED_HEADERS)
  return()
endif()
if(TARGET qt_widgetset)
  target_precompile_headers(qt_widgetset PRIVATE <QApplication> <QDBusConnection> <QString>
                            <QTimer> <QWidget>)
endif()
# The test executables of several sources each. Where the tests' own code has
# options of its own (QZV_TEST_OPTIMIZATION, cmake/Tests.cmake), the whole
# target has them, its precompiled header too: GCC 14 refuses a header
# compiled at -O2 for a source at -Og, since it records the
# -munroll-only-small-loops that -O2 brings.
foreach(target runtime_tests component_tests window_tests)
  if(TARGET ${target})
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    if(QZV_TEST_OPTIMIZATION)
      target_compile_options(${target} PRIVATE ${QZV_TEST_OPTIMIZATION})
    endif()
  endif()
endforeach()
