# The launcher's icons and the tray's glyph: PNGs rendered from the one SVG of the tree when the program is built, laid
# out as the hicolor theme lays them out below ${QUORVEL_ICON_ROOT}, which the install rules copy and
# the window module embeds (the member's own launcher is written from that copy).
find_program(QUORVEL_RSVG_CONVERT rsvg-convert)
if(NOT QUORVEL_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the launcher's icons: install librsvg2-bin (scripts/setup does)")
endif()

set(QUORVEL_ICON_SVG ${CMAKE_SOURCE_DIR}/desktop/shell/icon/net.veskand.quorvel.svg)
set(QUORVEL_ICON_SIZES 48 64 128 256 512)
set(QUORVEL_ICON_FILES)
foreach(size IN LISTS QUORVEL_ICON_SIZES)
  set(folder ${QUORVEL_ICON_ROOT}/${size}x${size}/apps)
  add_custom_command(OUTPUT ${folder}/net.veskand.quorvel.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${QUORVEL_RSVG_CONVERT} -w ${size} -h ${size} -o ${folder}/net.veskand.quorvel.png ${QUORVEL_ICON_SVG}
    DEPENDS ${QUORVEL_ICON_SVG}
    COMMENT "Rendering the ${size}×${size} icon")
  list(APPEND QUORVEL_ICON_FILES ${folder}/net.veskand.quorvel.png)
endforeach()
set(scalable ${QUORVEL_ICON_ROOT}/scalable/apps/net.veskand.quorvel.svg)
add_custom_command(OUTPUT ${scalable}
  COMMAND ${CMAKE_COMMAND} -E copy ${QUORVEL_ICON_SVG} ${scalable}
  DEPENDS ${QUORVEL_ICON_SVG})
list(APPEND QUORVEL_ICON_FILES ${scalable})
add_custom_target(quorvel_icons DEPENDS ${QUORVEL_ICON_FILES})

# The tray's glyph: the same figure without its tile, 64 pixels square, which the window module embeds.
set(QUORVEL_TRAY_ROOT ${CMAKE_BINARY_DIR}/icons/tray)
set(tray_svg ${CMAKE_BINARY_DIR}/icons/quorvel-tray.svg)
set(QUORVEL_TRAY_FILE ${QUORVEL_TRAY_ROOT}/quorvel-tray.png)
add_custom_command(OUTPUT ${QUORVEL_TRAY_FILE}
  COMMAND ${CMAKE_COMMAND} -DICON=${QUORVEL_ICON_SVG} -DOUTPUT=${tray_svg} -P ${CMAKE_SOURCE_DIR}/cmake/TrayGlyph.cmake
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVEL_TRAY_ROOT}
  COMMAND ${QUORVEL_RSVG_CONVERT} -w 64 -h 64 -o ${QUORVEL_TRAY_FILE} ${tray_svg}
  DEPENDS ${QUORVEL_ICON_SVG} ${CMAKE_SOURCE_DIR}/cmake/TrayGlyph.cmake
  COMMENT "Rendering the tray's glyph")
