# qzv_add_version_resource(TARGET): the Windows version resource of an
# executable (cmake/Version.rc.in), its numbers from project().
include(${CMAKE_CURRENT_LIST_DIR}/Licence.cmake)

function(qzv_add_version_resource target)
  # FILEVERSION takes four numbers: 1.0.0 becomes 1,0,0,0.
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," QZV_VERSION_COMMAS)
  # Task Manager lists a process by its description.
  set(QZV_FILE_DESCRIPTION "QZV417: ${PROJECT_DESCRIPTION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
