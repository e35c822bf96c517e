/*
 * Finds the page's embedded files by request path, names their content type and unpacks them from
 * Brotli blocks that several files may share. The free decompress starts at the block's beginning
 * on each call and drops what precedes the file. Kept::decompress holds the decoder and the text
 * between calls, so a later file in the same block continues where the last one stopped.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace quorvel::shell::assets {

// A binary search, so it relies on the entries being sorted by key in string_view's order.
const Entry* find(Table table, std::string_view key) {
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

const Entry* resolve(Table table, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  // The slash is taken off and put back so that "about" and "/about" are looked up alike:
  // "/about", "/about.html", "/about/index.html", then "/index.html".
  std::string key = "/" + std::string(path);
  if (path.empty()) key = "/index.html";
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (const Entry* e = find(table, candidate)) return e;
  }
  return find(table, "/index.html");
}

std::string_view mime_type(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
  }};
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole key is the name.
  // Looking for the dot only after the last slash keeps "/v1.2/readme" from having an extension.
  std::string_view name = key.substr(key.rfind('/') + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot);
    for (const auto& [e, type] : types) {
      if (e == ext) return type;
    }
  }
  return "application/octet-stream";
}

quorvel::core::Result<std::string> decompress(const Entry& entry) {
  auto damaged = [&] { return quorvel::core::fail("the page's file " + std::string(entry.key) + " is damaged"); };
  std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return damaged();
  const uint8_t* next_in = entry.stored.data();
  std::size_t available_in = entry.stored.size();
  // Decodes into out until it is full; false when the block ends first or is not Brotli.
  auto fill = [&](uint8_t* out, std::size_t size) {
    while (size > 0) {
      std::size_t available_out = size;
      auto rc = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &out, nullptr);
      // The decoder already has the whole input, so a call that writes nothing will never write
      // more; stopping here also keeps the loop from running forever.
      if (rc == BROTLI_DECODER_RESULT_ERROR || available_out == size) return false;
      size = available_out;
    }
    return true;
  };
  // The files before this one in its block are decoded and dropped.
  std::array<uint8_t, 16384> skipped;
  // An offset of 40000 is passed in steps of 16384, 16384 and 7232 bytes, so the memory used does
  // not grow with it.
  for (std::size_t left = entry.offset; left > 0;) {
    const std::size_t step = std::min(left, skipped.size());
    if (!fill(skipped.data(), step)) return damaged();
    left -= step;
  }
  std::string plain(entry.plain_size, '\0');
  if (!fill(reinterpret_cast<uint8_t*>(plain.data()), plain.size())) return damaged();
  return plain;
}

// A paused decoder and its output. next_in points into the entry's stored bytes without copying
// them, so they must outlive the block.
struct Kept::Block {
  explicit Block(std::span<const unsigned char> stored)
      : state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance),
        next_in(stored.data()),
        available_in(stored.size()) {}
  std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> state;
  const uint8_t* next_in;
  std::size_t available_in;
  std::string plain;  // the block's text decoded so far
};

namespace {

// Whether the block's text ends where it is decoded to; a byte past it is kept with the rest.
bool ends_here(Kept::Block& block) {
  if (BrotliDecoderIsFinished(block.state.get())) return true;
  // The decoder can have written the last byte without having reached the end of the stream, so
  // room for one more byte is offered to find out.
  uint8_t next = 0;
  uint8_t* out = &next;
  std::size_t available_out = 1;
  auto rc = BrotliDecoderDecompressStream(block.state.get(), &block.available_in, &block.next_in, &available_out, &out,
                                          nullptr);
  // The decoder has moved past this byte; dropping it would shift the files decoded later.
  if (available_out == 0) block.plain.push_back(static_cast<char>(next));
  return rc == BROTLI_DECODER_RESULT_SUCCESS && available_out == 1;
}

}  // namespace

// Defined here, where Block is complete, as destroying the map's unique_ptrs requires.
Kept::Kept() = default;
Kept::~Kept() = default;

void Kept::clear() { blocks_.clear(); }

quorvel::core::Result<std::string> Kept::decompress(const Entry& entry) {
  auto damaged = [&] { return quorvel::core::fail("the page's file " + std::string(entry.key) + " is damaged"); };
  const auto at = entry.stored.data();
  // Files of one block are recognised by the address of their stored bytes.
  auto& slot = blocks_[at];
  if (!slot) slot = std::make_unique<Block>(entry.stored);
  Block& block = *slot;
  const std::size_t end = entry.offset + entry.plain_size;
  if (!block.state || end < entry.offset) {
    blocks_.erase(at);
    return damaged();
  }
  // With files of 100 and 50 bytes in one block, the first call decodes 100 and the probe 1,
  // leaving 49 for the second. Asked for in the other order, the first file needs no decoding.
  if (block.plain.size() < end) {
    const std::size_t had = block.plain.size();
    block.plain.resize(end);
    auto* out = reinterpret_cast<uint8_t*>(block.plain.data() + had);
    std::size_t left = end - had;
    while (left > 0) {
      std::size_t available_out = left;
      auto rc = BrotliDecoderDecompressStream(block.state.get(), &block.available_in, &block.next_in, &available_out,
                                              &out, nullptr);
      if (rc == BROTLI_DECODER_RESULT_ERROR || available_out == left) {
        // The text already has its full new length, so a kept block would pass off the unfilled
        // rest as decoded.
        blocks_.erase(at);
        return damaged();
      }
      left = available_out;
    }
    decoded_ += end - had;
  }
  const std::size_t decoded = block.plain.size();
  // A file that is its whole block goes as it is: no other file will be read from it.
  const bool alone = entry.offset == 0 && decoded == end && ends_here(block);
  decoded_ += block.plain.size() - decoded;
  if (alone) {
    // Moved out before the erase, which destroys the block.
    std::string plain = std::move(block.plain);
    blocks_.erase(at);
    return plain;
  }
  return block.plain.substr(entry.offset, entry.plain_size);
}

}  // namespace quorvel::shell::assets
