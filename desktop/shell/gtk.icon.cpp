/*
 * Encodes the glyph's pixels at a given size as PNG bytes; the string is empty when encoding
 * fails.
 */
#include "shell/glyph.hpp"
#include "shell/gtk.hpp"

namespace quorvel::shell::glyph {

std::string png(int size) {
  auto rgba = pixels(size);
  // The pixbuf borrows rgba's memory without copying it, so rgba must outlive it; at size 16 a row
  // is 64 bytes.
  GRef<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4, nullptr, nullptr));
  gchar* buffer = nullptr;
  gsize length = 0;
  std::string encoded;
  if (gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "png", nullptr, nullptr)) encoded.assign(buffer, length);
  g_free(buffer);
  return encoded;
}

}  // namespace quorvel::shell::glyph
