# Installation (cmake --install): the program into bin/ (see app/), the web engine module into
# lib/lumarin/ (see toolkit/), its desktop entry, its icons in the hicolor theme, its AppStream
# metadata; and CPack's Debian package of the same.
include(GNUInstallDirs)

# Icon themes take PNG, not ICO: the program icon is converted when it is built.
pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
add_executable(lumarin_icon_to_png ${PROJECT_SOURCE_DIR}/packaging/icon_to_png.c)
target_link_libraries(lumarin_icon_to_png PRIVATE PkgConfig::GDK_PIXBUF)
# A build tool, not shipped: a sanitizer build need not instrument it.
target_compile_options(lumarin_icon_to_png PRIVATE -fno-sanitize=all)
target_link_options(lumarin_icon_to_png PRIVATE -fno-sanitize=all)

set(lumarin_icon_png ${PROJECT_BINARY_DIR}/packaging/lumarin.png)
add_custom_command(
  OUTPUT ${lumarin_icon_png}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND lumarin_icon_to_png ${PROJECT_SOURCE_DIR}/assets/lumarin.ico ${lumarin_icon_png}
  DEPENDS lumarin_icon_to_png ${PROJECT_SOURCE_DIR}/assets/lumarin.ico
  VERBATIM)
add_custom_target(lumarin_icon_png ALL DEPENDS ${lumarin_icon_png})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/lumarin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${lumarin_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps)
# Launchers, docks and task switchers show the program at 32 pixels and up.
install(FILES ${PROJECT_SOURCE_DIR}/assets/lumarin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/lumarin-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME lumarin.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/com.example.lumarin.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package: shared-library dependencies from dpkg-shlibdeps, and what the program
# needs at run time but does not link: the media plugins, the engine's sandbox, the fonts that
# stand in for the designs' faces, the certificate authorities that TLS is checked against, the
# English spelling dictionary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumarin)
set(CPACK_PACKAGE_VENDOR Lumarin)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop web browser")
set(CPACK_PACKAGE_DESCRIPTION
    "A small web browser on GTK 3 and WebKitGTK: a splash picture, then one window with picture buttons, an address box, three menus and a web view.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavrin Ondrel <${CONTACT_EMAIL_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, bubblewrap, xdg-dbus-proxy, fonts-liberation2, ca-certificates, libgcr-ui-3-1, hunspell-en-us")
include(CPack)
