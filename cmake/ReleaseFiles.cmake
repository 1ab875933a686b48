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

# Debian wants a contact with a mail address, and the project has none of its
# own: the contact is the author of the commit the package is built from,
# unless QZV_PACKAGE_CONTACT names another.
set(QZV_PACKAGE_CONTACT "" CACHE STRING "Contact of the .deb, \"Name <address>\"")
if(NOT QZV_PACKAGE_CONTACT)
  execute_process(COMMAND git log -1 "--format=%an <%ae>"
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE QZV_PACKAGE_CONTACT OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
if(NOT QZV_PACKAGE_CONTACT)
  message(WARNING "No git history and no QZV_PACKAGE_CONTACT: the .deb names no contact")
  set(QZV_PACKAGE_CONTACT "QZV417 developers")
endif()

# The licence in the copyright file's format: each line indented by one
# space, an empty line as " .".
string(REPLACE "\n\n" "\n.\n" terms "${QZV_LICENCE_TERMS}")
string(REPLACE "\n" "\n " QZV_LICENSE_TEXT " ${terms}")
configure_file(${QZV_PACKAGING}/copyright.in ${QZV_RELEASE_FILES}/copyright @ONLY)
configure_file(${QZV_PACKAGING}/changelog.in ${QZV_RELEASE_FILES}/changelog @ONLY)
configure_file(${QZV_PACKAGING}/QZV417.1.in ${QZV_RELEASE_FILES}/QZV417.1 @ONLY)
# As Debian compresses them: at the highest level, with no name or time stamp.
foreach(file changelog QZV417.1)
  execute_process(COMMAND gzip -9nc ${QZV_RELEASE_FILES}/${file}
                  OUTPUT_FILE ${QZV_RELEASE_FILES}/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(FILES ${QZV_RELEASE_FILES}/QZV417.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QZV_RELEASE_FILES}/copyright ${QZV_RELEASE_FILES}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qzv417)
install(FILES ${QZV_RESOURCES}/QZV417.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QZV_APP_ID}.svg)
