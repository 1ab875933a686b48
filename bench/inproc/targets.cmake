find_package(benchmark REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
set(bench_dir ${CMAKE_CURRENT_LIST_DIR})
# procmem.c is the probe's, shared; this project enables C++ only.
set_source_files_properties(${bench_dir}/../probe/procmem.c PROPERTIES LANGUAGE CXX)
add_executable(qzv-inproc EXCLUDE_FROM_ALL ${bench_dir}/inproc.cpp ${bench_dir}/../probe/procmem.c)
target_include_directories(qzv-inproc PRIVATE ${bench_dir}/../probe)
target_link_libraries(qzv-inproc PRIVATE qzv417_window qzv::widgetset benchmark::benchmark Qt6::Widgets)
