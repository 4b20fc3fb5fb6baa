# Installs the program as a desktop program: its menu entry, its icon in the hicolor theme at
# every size drawn, under the names that the entry's Exec and Icon keys look up, and the
# AppStream metainfo by which software centres list it.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/detector-lab.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/app_icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME detector-lab.png)
foreach(size 48 64 128)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/app_icon_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME detector-lab.png)
endforeach()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/app_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME detector-lab.svg)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/example.detector_lab.DetectorLab.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
