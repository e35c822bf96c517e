// The native-messaging host in both directions, on streams in memory. The first byte chooses the
// direction (its lowest bit) and how many bytes each read hands over (the rest, plus one), so that
// frames and lines arrive split at every place; the other bytes are what the sender sent.

#include <cstring>
#include <string>

#include "modes/chrome.hpp"
#include "modes/chrome_framing.hpp"
#include "memory_stream.hpp"
#include "target.hpp"

namespace quorvel::fuzz {
namespace {

template <class Direction>
quorvel::core::Result<void> run(std::string_view input, std::size_t piece, std::string& written, Direction direction) {
  asio::io_context io;
  MemoryStream from(io.get_executor(), input, piece);
  MemoryStream to(io.get_executor(), {});
  std::optional<quorvel::core::Result<void>> outcome;
  asio::co_spawn(io, [&]() -> awaitable<void> { outcome.emplace(co_await direction(from, to)); }, asio::detached);
  io.run();
  if (!outcome) broken("a direction never finished");
  written = to.written();
  return std::move(*outcome);
}

std::uint32_t length_at(std::string_view bytes) {
  std::uint32_t length;
  std::memcpy(&length, bytes.data(), sizeof length);
  return length;
}

// Frames from Chrome: each whole frame becomes one line, and the stream ends well exactly when it
// ends within or before a length.
void from_chrome(std::string_view input, std::size_t piece) {
  std::string written;
  auto outcome = run(input, piece, written, [](MemoryStream& in, MemoryStream& out) {
    return quorvel::chrome::chrome_to_socket(in, out);
  });
  std::string lines;
  bool ends_well = true;
  while (input.size() >= 4) {
    std::uint32_t length = length_at(input);
    input.remove_prefix(4);
    if (length > quorvel::chrome::largest_message || length > input.size()) {
      ends_well = false;
      break;
    }
    for (char c : input.substr(0, length)) lines += (c == '\n' || c == '\r') ? ' ' : c;
    lines += '\n';
    input.remove_prefix(length);
  }
  if (outcome.ok() != ends_well) broken("the host ended otherwise than its frames say");
  if (written != lines) broken("the lines written are not the frames received");
}

// Lines to Chrome: whatever is written is whole frames, none empty and none over Chrome's limit.
void to_chrome(std::string_view input, std::size_t piece) {
  std::string written;
  (void)run(input, piece, written, [](MemoryStream& in, MemoryStream& out) {
    return quorvel::chrome::socket_to_chrome(in, out);
  });
  std::string_view frames(written);
  while (!frames.empty()) {
    if (frames.size() < 4) broken("a frame's length was cut");
    std::uint32_t length = length_at(frames);
    frames.remove_prefix(4);
    if (length == 0 || length > quorvel::chrome::largest_answer) broken("a frame Chrome would refuse");
    if (length > frames.size()) broken("a frame is shorter than its length");
    frames.remove_prefix(length);
  }
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = (data[0] >> 1) + 1;
  auto rest = quorvel::fuzz::text_of(data + 1, size - 1);
  if (data[0] & 1)
    quorvel::fuzz::to_chrome(rest, piece);
  else
    quorvel::fuzz::from_chrome(rest, piece);
  return 0;
}
