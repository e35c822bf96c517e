# `cmake --install` and the Debian package: the executable in bin, the window module in its own
# library folder (the executable finds it there, QUORVEL_MODULE_FROM_BIN), the desktop entry, the
# AppStream file and the icons the build rendered.
install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvel_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvel)
install(FILES ${CMAKE_BINARY_DIR}/net.veskand.quorvel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(NOT QUORVEL_ICON_ROOT)
  message(FATAL_ERROR "QUORVEL_ICON_ROOT is not set: the icons' folder must be named before it is installed")
endif()
install(DIRECTORY ${QUORVEL_ICON_ROOT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(CODE "
  set(QUORVEL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QUORVEL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(QUORVEL_ENTRY_TEMPLATE \"${CMAKE_SOURCE_DIR}/desktop/shell/net.veskand.quorvel.desktop.in\")
  set(QUORVEL_ENTRY_STAGED \"${CMAKE_BINARY_DIR}/install-staged/net.veskand.quorvel.desktop\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/QuorvelDesktopEntry.cmake)

# `cpack -G DEB` in the release build. Its dependencies are the Debian packages of the libraries the
# executable and the module link (dpkg-shlibdeps), and the emoji font the page's texts need.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR Veskand)
set(CPACK_PACKAGE_CONTACT "Veskand <support@quorvel.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Run your organisation's presence on LinkedIn")
set(CPACK_PACKAGE_DESCRIPTION "Quorvel is the desktop application with which the members of an organisation run its presence on LinkedIn, with an MCP server for Claude.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-noto-color-emoji)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
