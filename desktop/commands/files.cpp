/*
 * Turns a raw call into a file: the headers give its name and type, and the bytes come from the
 * body or from an upload staged on disk. Commands can check described_file and sent_size first,
 * then either load everything with sent_file or pair take_sent_file with sent_body, which hands a
 * staged file on by path.
 */
#include "commands/files.hpp"
#include "commands/sent_body.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/mime.hpp"
#include "storage/file_system.hpp"
#include "uploads/staged.hpp"
#include "text/percent.hpp"

namespace quorvel::commands {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

}  // namespace

quorvel::core::Result<std::string> header_text(const RawCall& call, std::string_view name) {
  auto refuse = [&] { return quorvel::core::fail("say the file's " + std::string(name)); };
  if (!call.body) return refuse();
  auto found = call.body->headers.find(lower(name));
  if (found == call.body->headers.end()) return refuse();
  // Bytes from 0x7F up are refused, so a name such as "é" has to arrive percent-encoded.
  for (unsigned char c : found->second)
    if (!(c == '\t' || (c >= 0x20 && c < 0x7F))) return refuse();
  return found->second;
}

quorvel::core::Result<SentFile> described_file(const RawCall& call) {
  if (!call.body) return quorvel::core::fail("send the file's bytes as the call's body");
  QV_TRY(auto encoded, header_text(call, "x-name"));
  SentFile file;
  file.name = text::percent_decode(encoded);
  auto mime = header_text(call, "x-mime");
  // A missing, empty or malformed x-mime is no error; the type then follows from the name's
  // extension.
  file.mime = mime && !mime->empty() ? std::move(mime).value()
                                      : std::string(quorvel::core::mime::of_extension(file.name));
  return file;
}

std::uint64_t sent_size(const RawCall& call) {
  if (!call.body) return 0;
  if (auto staged = uploads::staged_of(call.body->headers)) return staged->size;
  return call.body->bytes.size();
}

quorvel::core::Result<SentFile> sent_file(const RawCall& call) {
  QV_TRY(auto file, described_file(call));
  // The body is known to exist here, since described_file fails without one.
  auto staged = uploads::staged_of(call.body->headers);
  if (!staged) {
    file.bytes = call.body->bytes;
    return file;
  }
  // A file sent in parts is read from the disk here, once all of it has come: the command needs its bytes.
  if (auto arriving = uploads::staged_file(staged->path); !arriving || !arriving->whole()) {
    const auto there = arriving ? arriving->there() : 0;
    return quorvel::core::fail("the upload isn't complete: " + std::to_string(there) + " of " +
                               std::to_string(staged->size) + " bytes came");
  }
  auto bytes = file_system::read_file(staged->path);
  if (!bytes) return quorvel::core::fail(file.name + " can't be read: " + bytes.error().message());
  file.bytes = std::move(bytes).value();
  return file;
}

// Only the body's bytes are moved, so the headers stay readable for a later sent_body.
quorvel::core::Result<SentFile> take_sent_file(RawCall& call) {
  QV_TRY(auto file, described_file(call));
  file.bytes = std::move(call.body->bytes);
  return file;
}

// Without a staged upload this empties file.bytes into the result; with one, file is left as it
// was.
remote::assets::UploadBody sent_body(const RawCall& call, SentFile& file) {
  if (!call.body) return std::move(file.bytes);
  auto staged = uploads::staged_of(call.body->headers);
  if (!staged) return std::move(file.bytes);
  return remote::assets::FileBody{staged->path, staged->size};
}

}  // namespace quorvel::commands
