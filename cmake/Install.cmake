# Where `cmake --install` puts the program. Linux: the layout desktops look in
# (bin/, share/applications, share/icons/hicolor, share/metainfo), all named
# after the application id. Windows: QZV417.exe alone at the top, for the zip.
# The id assumes the project's home is github.com/qzv417/QZV417, the
# homepage that the metainfo names.
set(QZV_APP_ID io.github.qzv417.QZV417)
set(QZV_RESOURCES ${PROJECT_SOURCE_DIR}/QZV417/resources)
set(QZV_ICON_SIZES 16 32 48 64 128 256)
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseFiles.cmake)

if(WIN32)
  install(TARGETS QZV417 RUNTIME DESTINATION .)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS QZV417 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Commands are typed in lower case: qzv417 is the same program, a relative
# link that holds in any prefix. file(INSTALL) keeps a link a link.
file(CREATE_LINK QZV417 ${QZV_RELEASE_FILES}/qzv417 SYMBOLIC)
install(FILES ${QZV_RELEASE_FILES}/qzv417 DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QZV_RESOURCES}/${QZV_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QZV_RESOURCES}/${QZV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS QZV_ICON_SIZES)
  install(FILES ${QZV_RESOURCES}/png/QZV417-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QZV_APP_ID}.png)
endforeach()
