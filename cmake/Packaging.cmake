# Installation into the standard places under the prefix, and the Debian package.
include(GNUInstallDirs)
# Installing and packaging take what the build made; they do not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(corvex_app_id ro.corvex.Corvex)
install(TARGETS corvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The browser module is looked up beside the program, then in ../lib/corvex.
install(TARGETS corvex-webportal LIBRARY DESTINATION lib/corvex)
install(FILES data/${corvex_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${corvex_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/corvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${corvex_app_id}.svg)
foreach(size ${corvex_icon_sizes})
    install(FILES data/icons/corvex-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${corvex_app_id}.png)
endforeach()

set(CPACK_PACKAGE_NAME corvex)
set(CPACK_PACKAGE_VENDOR "Corvex")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Send SMS through a GSM modem, a Windows Mobile device or a web portal")
set(CPACK_PACKAGE_CONTACT "Corvex developers <corvex@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY corvex)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not show: the modem tool, the browser's helper process, the platform
# plugins, the workbook library (loaded when a workbook is first written).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gsm-utils, libqt6webenginecore6-bin, qt6-qpa-plugins, libxlsxwriter4")
set(CPACK_STRIP_FILES ON)
include(CPack)
