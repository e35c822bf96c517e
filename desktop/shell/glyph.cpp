#include "shell/glyph.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::shell::glyph {

namespace {

// The figures, in a 64-unit square.
constexpr double units = 64;
constexpr double ring_x = 30, ring_y = 29, ring_radius = 20, ring_half_width = 4.5;
constexpr double tail_ax = 38, tail_ay = 38, tail_bx = 55, tail_by = 56, tail_half_width = 4.0;
// On the tile the "Q" is drawn smaller about the square's middle, so that it keeps clear of the edge.
constexpr double tile_inset = 2, tile_corner = 14, tile_scale = 0.8;
constexpr unsigned char ink = 0x1a;
constexpr unsigned char paper = 0xf4;

// How much of a pixel a shape covers, from the distance (in pixels) of its middle outside the shape.
double coverage(double distance_outside) { return std::clamp(0.5 - distance_outside, 0.0, 1.0); }

// The "Q"'s coverage at a point of the 64-unit square, for pixels `pixel` units wide.
double q_coverage(double u, double v, double pixel) {
  double d = std::hypot(u - ring_x, v - ring_y);
  double ring = coverage((std::abs(d - ring_radius) - ring_half_width) / pixel);
  double ax = tail_ax, ay = tail_ay, bx = tail_bx, by = tail_by;
  double t = std::clamp(((u - ax) * (bx - ax) + (v - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)),
                        0.0, 1.0);
  double tail = coverage((std::hypot(u - (ax + t * (bx - ax)), v - (ay + t * (by - ay))) - tail_half_width) / pixel);
  return std::max(ring, tail);
}

// The rounded tile's coverage: the distance to a rounded box.
double tile_coverage(double u, double v, double pixel) {
  double half = units / 2 - tile_inset - tile_corner;
  double qx = std::abs(u - units / 2) - half, qy = std::abs(v - units / 2) - half;
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - tile_corner;
  return coverage(outside / pixel);
}

std::string number(double x) {
  std::string text = std::to_string(x);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::vector<unsigned char> pixels(int size, Backdrop backdrop) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  const double pixel = units / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) * pixel, v = (y + 0.5) * pixel;
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      if (backdrop == Backdrop::none) {
        p[0] = p[1] = p[2] = ink;
        p[3] = static_cast<unsigned char>(std::lround(q_coverage(u, v, pixel) * 255));
        continue;
      }
      double gu = (u - units / 2) / tile_scale + units / 2, gv = (v - units / 2) / tile_scale + units / 2;
      double q = q_coverage(gu, gv, pixel / tile_scale), tile = tile_coverage(u, v, pixel);
      // The ink over the tile, in straight alpha.
      double alpha = q + tile * (1 - q);
      double shade = alpha > 0 ? (ink * q + paper * tile * (1 - q)) / alpha : 0;
      p[0] = p[1] = p[2] = static_cast<unsigned char>(std::lround(shade));
      p[3] = static_cast<unsigned char>(std::lround(alpha * 255));
    }
  }
  return rgba;
}

std::string tile_svg() {
  auto n = number;
  const double half = units / 2;
  std::string ink_colour = "#1a1a1a", paper_colour = "#f4f4f4";
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 64 64\">\n"
         "  <rect x=\"" + n(tile_inset) + "\" y=\"" + n(tile_inset) + "\" width=\"" + n(units - 2 * tile_inset) +
         "\" height=\"" + n(units - 2 * tile_inset) + "\" rx=\"" + n(tile_corner) + "\" fill=\"" + paper_colour + "\"/>\n"
         "  <g transform=\"translate(" + n(half) + " " + n(half) + ") scale(" + n(tile_scale) + ") translate(-" + n(half) +
         " -" + n(half) + ")\" fill=\"none\" stroke=\"" + ink_colour + "\">\n"
         "    <circle cx=\"" + n(ring_x) + "\" cy=\"" + n(ring_y) + "\" r=\"" + n(ring_radius) + "\" stroke-width=\"" +
         n(2 * ring_half_width) + "\"/>\n"
         "    <line x1=\"" + n(tail_ax) + "\" y1=\"" + n(tail_ay) + "\" x2=\"" + n(tail_bx) + "\" y2=\"" + n(tail_by) +
         "\" stroke-width=\"" + n(2 * tail_half_width) + "\" stroke-linecap=\"round\"/>\n"
         "  </g>\n"
         "</svg>\n";
}

}  // namespace quorvel::shell::glyph
