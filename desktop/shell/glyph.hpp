#pragma once
// The tray's glyph, a "Q" (a ring with a tail), drawn near-black on transparent at any size. The
// launcher's icon is the same figure on a tile, kept as SVG (desktop/shell/icon) and rendered by the build.

#include <string>
#include <vector>

namespace quorvel::shell::glyph {

// size × size straight-alpha RGBA pixels, rows top to bottom.
std::vector<unsigned char> pixels(int size);

// The same pixels as a PNG (encoded in gtk.icon.cpp); the same size gives the same bytes.
std::string png(int size);

}  // namespace quorvel::shell::glyph
