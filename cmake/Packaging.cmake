# `cpack` in a build tree: the .zip with QZV417.exe from the Windows tree,
# holding exactly what `cmake --install` installs. The .deb is the source
# package's (debian/, built by ./package), and `package_source` packs the
# sources alone.
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

set(CPACK_PACKAGE_NAME QZV417)
set(CPACK_PACKAGE_VENDOR "QZV417 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small utility that shows the angle of three points")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_GENERATOR TXZ)
endif()
# One archive of the sources: no build trees, no editor or VCS state; each
# pattern anchored at the tree, which may itself lie in a folder named build.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" root "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES)
foreach(pattern "\\.git/" "build/" "bench/build/" "obj-[^/]*/" "compile_commands\\.json$"
        "debian/qzv417/" "debian/\\.debhelper/" "debian/tmp/" "debian/debhelper-build-stamp$"
        "debian/files$" "debian/[^/]*\\.substvars$" "debian/[^/]*\\.debhelper\\.log$")
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${root}/${pattern}")
endforeach()
# CPack writes the values into CPackConfig.cmake and CPackSourceConfig.cmake;
# escaped there, the patterns' backslashes reach CPack as they are written
# here instead of as CMake escape sequences.
set(CPACK_VERBATIM_VARIABLES ON)

include(CPack)
