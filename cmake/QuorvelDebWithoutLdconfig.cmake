# Run by cpack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS). CPack gives a package
# maintainer scripts that call ldconfig whenever a shared object lies one folder below /usr/lib, as
# the window module does; but that folder is the program's own, which ldconfig never reads. The
# package is packed again without them.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  foreach(script postinst postrm)
    if(NOT EXISTS "${tree}/DEBIAN/${script}")
      continue()
    endif()
    file(READ "${tree}/DEBIAN/${script}" text)
    # Only the scripts CPack wrote: one that does more than ldconfig is someone's own.
    string(REGEX REPLACE "#![^\n]*\n|set -e\n|ldconfig\n|[ \t\n]" "" rest "${text}")
    if(rest MATCHES "^(if\\[\"\\$1\"=\"(configure|remove)\"\\];then|fi)*$")
      file(REMOVE "${tree}/DEBIAN/${script}")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Z${CPACK_DEBIAN_COMPRESSION_TYPE} --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
