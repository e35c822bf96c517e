# Build step: the tray's glyph as an SVG of its own, the launcher icon's "glyph" group alone on a
# transparent 64-unit square, so that the figure is drawn in one place.
# Usage: cmake -DICON=icon.svg -DOUTPUT=glyph.svg -P TrayGlyph.cmake
file(READ ${ICON} svg)
string(FIND "${svg}" "<g id=\"glyph\"" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${ICON} has no group with the id \"glyph\" for the tray")
endif()
string(SUBSTRING "${svg}" ${start} -1 rest)
string(FIND "${rest}" "</g>" end)
if(end EQUAL -1)
  message(FATAL_ERROR "${ICON}'s \"glyph\" group does not end")
endif()
math(EXPR length "${end} + 4")
string(SUBSTRING "${rest}" 0 ${length} glyph)
file(WRITE ${OUTPUT}
  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n  ${glyph}\n</svg>\n")
