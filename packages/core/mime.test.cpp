/*
 * Runs of_extension over a table of names with mixed case, several dots, none, or a dot at the
 * start, at the end or in a folder's name.
 */
#include "core/mime.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MediaTypes, follow_the_last_extension_whatever_its_case) {
  struct Row {
    const char* name;
    const char* type;
  };
  // Each entry names Row because bare braces would give the loop no element type to deduce. The
  // result is a string_view, so it is compared with type by its characters, not by pointer.
  for (auto [name, type] : {
           Row{"Deck.PDF", "application/pdf"},
           Row{"notes.md", "text/markdown"},
           Row{"photo.JPEG", "image/jpeg"},
           Row{"clip.m4v", "video/mp4"},
           Row{"plan.key", "application/vnd.apple.keynote"},
           Row{"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
           Row{"take.wav", "audio/wav"},
           Row{"archive.tar.gz", "application/octet-stream"},
           Row{"README", "application/octet-stream"},
           Row{"notes.", "application/octet-stream"},
           Row{".png", "image/png"},
           Row{"folder.v2/image", "application/octet-stream"},
           Row{"folder/image.gif", "image/gif"},
           Row{"", "application/octet-stream"},
       })
    EXPECT_EQ(quorvel::core::mime::of_extension(name), type) << name;
}

}  // namespace
