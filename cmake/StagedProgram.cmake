# Run by cpack on the staged files of the .deb (CPACK_PRE_BUILD_SCRIPTS):
# drops the compilers' version notes (.comment) from the program, as Debian's
# own packaging strips them.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/QZV417")
if(NOT programs)
  message(FATAL_ERROR "no bin/QZV417 in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_QZV_OBJCOPY} --remove-section=.comment ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
