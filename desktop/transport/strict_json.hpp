#pragma once
// Reading the server's answers strictly: one JSON value, white space around it and nothing else,
// and no member given twice in any object.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel::cloud {

std::optional<nlohmann::ordered_json> read_json_strictly(std::string_view text);

// An API answer starts with a nesting budget of 128, and the array or object that would use up the
// last of it is refused: at most 127 nest in each other. The recursive records (a thread of
// comments) are read from values that deep.
inline constexpr std::size_t answer_nesting_budget = 128;
std::optional<nlohmann::ordered_json> read_answer_strictly(std::string_view text);

// Only white space may stand before an answer's value: the JSON readers pass over a byte order mark,
// which an answer is refused for.
inline bool opens_with_byte_order_mark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

// An answer's text read once, front to back, then dropped: the whole pages a reader has passed go back
// to the system as it reads, so that a long answer and the records read from it are never held whole
// together. Nothing reads the text behind the reader's place again.
class ReadOnce {
 public:
  explicit ReadOnce(std::string text) : text_(std::move(text)) {}
  ReadOnce(const ReadOnce&) = delete;
  ReadOnce& operator=(const ReadOnce&) = delete;

  std::string_view text() const { return text_; }
  // From this length, the pages given back are large ones, whole.
  static const std::size_t large_text;
  static const std::size_t large_page;
  // The reader has read the text up to offset.
  void passed(std::size_t offset);

 private:
  std::string text_;
  std::size_t given_back_ = 0;  // where the pages given back end
};

}  // namespace quorvel::cloud
