# qzv_add_form_definition(TARGET CLASS FILE): builds the stored definition FILE
# of form class CLASS into TARGET, where FindFormResource(CLASS) finds it.
# On Linux it becomes a generated source; on Windows an RCDATA resource named
# after the class, beside a FORMFILE resource of that name holding the file's
# name, which messages about the definition give.
set(QZV_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFormDefinition.cmake)

function(qzv_add_form_definition target class file)
  get_filename_component(input ${file} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/forms/${target})
  if(WIN32)
    set(rc ${dir}/${class}.rc)
    get_filename_component(name ${file} NAME)
    file(WRITE ${rc}.in "${class} RCDATA \"${input}\"\n${class} FORMFILE { \"${name}\" }\n")
    configure_file(${rc}.in ${rc} COPYONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${input})
  else()
    set(out ${dir}/${class}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DCLASS=${class} -DINPUT=${input} -DOUTPUT=${out}
              -P ${QZV_EMBED_SCRIPT}
      DEPENDS ${input} ${QZV_EMBED_SCRIPT}
      COMMENT "Embedding the form definition of ${class}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endif()
endfunction()
