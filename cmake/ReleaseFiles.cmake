# What the packages carry besides the program. Linux: the man page, and
# Debian's copyright file and changelog. Windows: a read-me and the licence,
# with CRLF line ends for Notepad. Generated at configure time, so that cpack
# and `cmake --install` need nothing built but the program.
include(${CMAKE_CURRENT_LIST_DIR}/Licence.cmake)
set(QZV_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(QZV_RELEASE_FILES ${PROJECT_BINARY_DIR}/release)

if(WIN32)
  configure_file(${QZV_PACKAGING}/README.txt ${QZV_RELEASE_FILES}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${QZV_RELEASE_FILES}/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${QZV_RELEASE_FILES}/README.txt ${QZV_RELEASE_FILES}/LICENSE.txt DESTINATION .)
  return()
endif()

include(GNUInstallDirs)

# Debian's copyright file and changelog are the source package's
# (debian/), so that the .deb and `cmake --install` carry the same. The
# copyright file quotes LICENSE, which must not change without it.
set(QZV_DEBIAN ${PROJECT_SOURCE_DIR}/debian)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${QZV_DEBIAN}/copyright ${QZV_DEBIAN}/changelog)
# The licence in the copyright file's format: each line indented by one
# space, an empty line as " .".
string(REPLACE "\n\n" "\n.\n" terms "${QZV_LICENCE_TERMS}")
string(REPLACE "\n" "\n " terms " ${terms}")
file(READ ${QZV_DEBIAN}/copyright copyright)
string(FIND "${copyright}" "Files: *\nCopyright: ${QZV_COPYRIGHT}\nLicense: Expat\n" files_at)
string(FIND "${copyright}" "\nLicense: Expat\n${terms}\n" terms_at)
if(files_at EQUAL -1 OR terms_at EQUAL -1)
  message(FATAL_ERROR "debian/copyright: its \"Files: *\" stanza or Expat text is not LICENSE's")
endif()
file(MAKE_DIRECTORY ${QZV_RELEASE_FILES})
file(COPY_FILE ${QZV_DEBIAN}/copyright ${QZV_RELEASE_FILES}/copyright ONLY_IF_DIFFERENT)
file(COPY_FILE ${QZV_DEBIAN}/changelog ${QZV_RELEASE_FILES}/changelog ONLY_IF_DIFFERENT)
configure_file(${QZV_PACKAGING}/QZV417.1.in ${QZV_RELEASE_FILES}/QZV417.1 @ONLY)
# As Debian compresses them: at the highest level, with no name or time stamp.
foreach(file changelog QZV417.1)
  execute_process(COMMAND gzip -9nc ${QZV_RELEASE_FILES}/${file}
                  OUTPUT_FILE ${QZV_RELEASE_FILES}/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The manual of the lower-case name (cmake/Install.cmake) is the same page.
file(CREATE_LINK QZV417.1.gz ${QZV_RELEASE_FILES}/qzv417.1.gz SYMBOLIC)
install(FILES ${QZV_RELEASE_FILES}/QZV417.1.gz ${QZV_RELEASE_FILES}/qzv417.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QZV_RELEASE_FILES}/copyright ${QZV_RELEASE_FILES}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qzv417)
install(FILES ${QZV_RESOURCES}/QZV417.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QZV_APP_ID}.svg)
