#pragma once
// The page's files, compiled into the executable as Brotli-compressed tables (tools/embed_assets).

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::shell::assets {

struct Entry {
  std::string_view key;                   // the file's path from the page's root, with a leading "/"
  std::span<const unsigned char> stored;  // the file's block, Brotli-compressed: the file, or it among others
  std::size_t plain_size;
  std::size_t offset = 0;                 // where the file starts in its block's plain text
};

// Entries sorted by key.
struct Table {
  std::span<const Entry> entries;
};

// The page's built files (web/dist), or the small page of our own when the page was not built.
Table page();
// The small page of our own: it proves a command round trip and an event.
Table fallback();
// The launcher's icons as the build rendered them, keyed below the hicolor theme ("/48x48/apps/…").
Table icons();
// The tray's glyph as the build rendered it from the same icon ("/quorvel-tray.png").
Table tray();

// Exact lookup by key.
const Entry* find(Table table, std::string_view key);

// The entry answering a request's path (query and fragment already removed): the path, the path with
// ".html", the path with "/index.html", and finally "/index.html". Null only when the table holds
// none of them.
const Entry* resolve(Table table, std::string_view path);

// The content type of a key, by its extension.
std::string_view mime_type(std::string_view key);

// The file's bytes: its block decoded no further than the file's end.
quorvel::core::Result<std::string> decompress(const Entry& entry);

// The blocks decoded so far while a page starts: the files it asks for one after another, most of them
// near the end of a shared block, each decoded on its own would decode its block's start again.
// Each block is decoded once, as far as the furthest file asked for; a file alone in its block is kept
// by none. Not thread safe.
class Kept {
 public:
  Kept();
  ~Kept();
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

  // As decompress(entry), from what is kept and decoding on from there.
  quorvel::core::Result<std::string> decompress(const Entry& entry);
  // Lets every kept block go.
  void clear();
  // The bytes decoded so far, blocks let go included.
  std::size_t decoded() const { return decoded_; }

  struct Block;

 private:
  std::map<const unsigned char*, std::unique_ptr<Block>> blocks_;
  std::size_t decoded_ = 0;
};

}  // namespace quorvel::shell::assets
