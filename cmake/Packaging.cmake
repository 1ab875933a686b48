# `cpack` in a build tree: a .deb from the Linux tree, a .zip with QZV417.exe
# from the Windows one. Both hold exactly what `cmake --install` installs.
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

set(CPACK_PACKAGE_NAME QZV417)
set(CPACK_PACKAGE_VENDOR "QZV417 developers")
set(CPACK_PACKAGE_CONTACT "${QZV_PACKAGE_CONTACT}")
# Debian's synopsis starts with no article.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small utility that shows the angle of three points")
set(CPACK_PACKAGE_DESCRIPTION "A small desktop utility with one window: six entry fields for\n\
the coordinates of three points, a DoIt button that shows the angle they\n\
make, and Quit.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME qzv417)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Depends from the libraries the binary links, through dpkg-shlibdeps, and
  # the Wayland platform plugin, which Qt loads at run time unseen by it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-wayland)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StagedProgram.cmake)
  set(CPACK_QZV_OBJCOPY ${CMAKE_OBJCOPY})
  # Qt's own texts (an edit's context menu, the buttons of a message) in the
  # user's language; without it they are English.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()

include(CPack)
