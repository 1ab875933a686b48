# Given to the repo's own configure by bench/run as CMAKE_PROJECT_QZV417_INCLUDE:
# adds the in-process benchmarks once the whole tree, and so the program's
# targets, has been read. A deferred call reads its arguments when it runs,
# so the path waits in a variable of the top directory.
if(NOT WIN32)
  set(QZV_BENCH_INPROC_TARGETS ${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${QZV_BENCH_INPROC_TARGETS})
endif()
