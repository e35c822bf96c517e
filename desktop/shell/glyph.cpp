#include "shell/glyph.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::shell::glyph {

namespace {

// The figures, in a 64-unit square.
constexpr double units = 64;
constexpr double ring_x = 30, ring_y = 29, ring_radius = 20, ring_half_width = 4.5;
constexpr double tail_ax = 38, tail_ay = 38, tail_bx = 55, tail_by = 56, tail_half_width = 4.0;
constexpr unsigned char ink = 0x1a;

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

}  // namespace

std::vector<unsigned char> pixels(int size) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  const double pixel = units / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) * pixel, v = (y + 0.5) * pixel;
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = ink;
      p[3] = static_cast<unsigned char>(std::lround(q_coverage(u, v, pixel) * 255));
    }
  }
  return rgba;
}

}  // namespace quorvel::shell::glyph
