#include "commands/files.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "utf8.hpp"

namespace quorvel::commands {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string raw;
  raw.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      raw.push_back(char(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      raw.push_back(text[i]);
    }
  }
  return utf8::lossy(raw);
}

quorvel_core::Result<std::string> header_text(const RawCall& call, std::string_view name) {
  auto refuse = [&] { return quorvel_core::fail("say the file's " + std::string(name)); };
  if (!call.body) return refuse();
  auto found = call.body->headers.find(lower(name));
  if (found == call.body->headers.end()) return refuse();
  for (unsigned char c : found->second)
    if (!(c == '\t' || (c >= 0x20 && c < 0x7F))) return refuse();
  return found->second;
}

quorvel_core::Result<SentFile> sent_file(const RawCall& call) {
  if (!call.body) return quorvel_core::fail("send the file's bytes as the call's body");
  QV_TRY(auto encoded, header_text(call, "x-name"));
  SentFile file;
  file.name = percent_decode(encoded);
  auto mime = header_text(call, "x-mime");
  file.mime = mime && !mime->empty() ? std::move(mime).value() : mime_for_name(file.name);
  file.bytes = call.body->bytes;
  return file;
}

std::string mime_for_name(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"svg", "image/svg+xml"},
      {"avif", "image/avif"},
      {"heic", "image/heic"},
      {"bmp", "image/bmp"},
      {"ico", "image/x-icon"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"mp4", "video/mp4"},
      {"mov", "video/quicktime"},
      {"webm", "video/webm"},
      {"m4v", "video/x-m4v"},
      {"mp3", "audio/mpeg"},
      {"m4a", "audio/mp4"},
      {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
      {"pdf", "application/pdf"},
      {"zip", "application/zip"},
      {"json", "application/json"},
      {"txt", "text/plain"},
      {"md", "text/markdown"},
      {"markdown", "text/markdown"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"htm", "text/html"},
      {"xml", "application/xml"},
      {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"ppt", "application/vnd.ms-powerpoint"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
  };
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return "application/octet-stream";
  std::string ext = lower(name.substr(dot + 1));
  for (const auto& [e, type] : types)
    if (e == ext) return std::string(type);
  return "application/octet-stream";
}

}  // namespace quorvel::commands
