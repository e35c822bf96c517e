#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace quorvel::shell::assets {

const Entry* find(Table table, std::string_view key) {
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

const Entry* resolve(Table table, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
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
      if (rc == BROTLI_DECODER_RESULT_ERROR || available_out == size) return false;
      size = available_out;
    }
    return true;
  };
  // The files before this one in its block are decoded and dropped.
  std::array<uint8_t, 16384> skipped;
  for (std::size_t left = entry.offset; left > 0;) {
    const std::size_t step = std::min(left, skipped.size());
    if (!fill(skipped.data(), step)) return damaged();
    left -= step;
  }
  std::string plain(entry.plain_size, '\0');
  if (!fill(reinterpret_cast<uint8_t*>(plain.data()), plain.size())) return damaged();
  return plain;
}

}  // namespace quorvel::shell::assets
