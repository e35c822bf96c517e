#pragma once
// Include this instead of <gtk/gtk.h> and <webkit2/webkit2.h>; only desktop/shell's .cpp files do.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace quorvel::shell {

// Owns one reference of a GObject.
struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

}  // namespace quorvel::shell
