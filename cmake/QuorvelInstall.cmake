# `cmake --install` and the Debian package: the executable in bin, the window module in its own
# library folder (the executable finds it there, QUORVEL_MODULE_FROM_BIN), the desktop entry, the
# AppStream file, the icons the build rendered, the manual page, and the copyright file and the
# changelog that go with the binaries.
install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvel_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvel)
# A stripped install (cpack's) also drops the compiler's notes, which strip alone keeps.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(file \"${CMAKE_INSTALL_BINDIR}/quorvel\" \"${CMAKE_INSTALL_LIBDIR}/quorvel/libquorvel_window.so\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The changelog's latest entry is this version's: a release names itself there too.
file(STRINGS ${CMAKE_SOURCE_DIR}/desktop/shell/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^quorvel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "desktop/shell/debian/changelog does not begin with an entry for ${PROJECT_VERSION}")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)
set(docs ${CMAKE_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${docs})
foreach(page quorvel.1 debian/changelog)
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${docs}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/desktop/shell/${page} > ${docs}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/desktop/shell/${page})
endforeach()
# The page's packages are compiled in when the built page is (desktop/shell/CMakeLists.txt chooses it
# at configure time, as here).
set(page_built OFF)
set(page_index)
if(EXISTS ${CMAKE_SOURCE_DIR}/web/dist/index.html)
  set(page_built ON)
  set(page_index ${CMAKE_SOURCE_DIR}/web/dist/index.html)
endif()
add_custom_command(OUTPUT ${docs}/copyright
  COMMAND ${CMAKE_COMMAND} -DWEB=${CMAKE_SOURCE_DIR}/web -DPAGE_BUILT=${page_built}
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/desktop/shell/debian/copyright.in -DOUTPUT=${docs}/copyright
    -DQUORVEL_HOMEPAGE=${QUORVEL_HOMEPAGE} -P ${CMAKE_SOURCE_DIR}/cmake/QuorvelCopyright.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/package-lock.json ${CMAKE_SOURCE_DIR}/desktop/shell/debian/copyright.in
    ${CMAKE_SOURCE_DIR}/cmake/QuorvelCopyright.cmake ${page_index})
add_custom_target(quorvel_docs ALL DEPENDS ${docs}/quorvel.1.gz ${docs}/changelog.gz ${docs}/copyright)
install(FILES ${docs}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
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
# The description's lines stay under 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "Quorvel is the desktop application with which the members of an
organisation run its presence on LinkedIn: content strategy, ideas, saved
posts, media, drafts and publications; leads followed through scheduled
monitor runs; comments, reactions and replies proposed by Claude and queued
for review; issues, projects and GitHub pull requests; analytics and costs.
It serves its tools to Claude over MCP.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-noto-color-emoji)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/QuorvelDebWithoutLdconfig.cmake)
include(CPack)
