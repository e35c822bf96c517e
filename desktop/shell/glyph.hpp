#pragma once
// The application's glyph, a "Q" (a ring with a tail), drawn at any size: near-black on
// transparent for the tray, and on a light rounded tile for the launcher's icon, as pixels and as
// SVG from the same figures.

#include <string>
#include <vector>

namespace quorvel::shell::glyph {

enum class Backdrop { none, tile };

// size × size straight-alpha RGBA pixels, rows top to bottom.
std::vector<unsigned char> pixels(int size, Backdrop backdrop);

// The same pixels as a PNG (encoded in gtk.icon.cpp); the same size and backdrop give the same bytes.
std::string png(int size, Backdrop backdrop);

// The launcher's icon as SVG, the same figure as pixels(size, Backdrop::tile).
std::string tile_svg();

}  // namespace quorvel::shell::glyph
