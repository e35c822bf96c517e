#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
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
  std::string plain(entry.plain_size, '\0');
  std::size_t size = plain.size();
  auto rc = BrotliDecoderDecompress(entry.stored.size(), entry.stored.data(), &size,
                                    reinterpret_cast<uint8_t*>(plain.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || size != entry.plain_size) {
    return quorvel::core::fail("the page's file " + std::string(entry.key) + " is damaged");
  }
  return plain;
}

}  // namespace quorvel::shell::assets
