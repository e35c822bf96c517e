#pragma once
// The file that a file command carries as its raw body, and the headers that describe it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "core/result.hpp"

namespace quorvel::commands {

// What a file command receives: the body, or nothing when the page sent JSON instead of bytes.
struct RawCall {
  std::optional<RawBody> body;
};

struct SentFile {
  std::string name;  // percent-decoded
  std::string mime;
  std::string bytes;
};

// The header's value; "say the file's {name}" when it is missing or holds anything but visible
// ASCII characters and tabs.
quorvel::core::Result<std::string> header_text(const RawCall& call, std::string_view name);

// The file of a file command: "x-name" percent-decoded, "x-mime" or else quorvel::core::mime::of_extension of
// the name, and the bytes. A JSON payload fails with "send the file's bytes as the call's body".
quorvel::core::Result<SentFile> sent_file(const RawCall& call);

// As sent_file without the bytes, and the file's size (staged or in the body), reading neither: what
// a command checks before it takes a file of any size into memory.
quorvel::core::Result<SentFile> described_file(const RawCall& call);
std::uint64_t sent_size(const RawCall& call);

// As sent_file, the bytes moved out of the call rather than copied: a page's file may be 1 GiB.
quorvel::core::Result<SentFile> take_sent_file(RawCall& call);

}  // namespace quorvel::commands
