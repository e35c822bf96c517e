#pragma once
// A client's line read as a message, or as the messages of a batch: strictly first, leniently only
// for a member given twice, within what the value may take; and the answers of lines that do not read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/tool.hpp"

namespace quorvel::mcp {

// The most a message's value may take: a line of small values (21 million empty objects fit in
// 60 MiB) takes many times its length as a value, and is refused as soon as it passes this.
inline constexpr std::size_t largest_value = std::size_t(256) << 20;

// The one revision of the protocol whose clients may send several messages as one JSON array.
inline constexpr std::string_view batching_version = "2025-03-26";

// A line read as a message. A line the strict reader refused only for a member given twice is read
// again leniently, and fault says why; a line that does not read at all leaves message discarded.
struct Read {
  json::Value message = json::Value(json::Value::value_t::discarded);
  std::optional<std::string> fault;
  std::string why;  // the strict reader's reason, for a line that does not read
};

// A line read within what its value may take, `room` (the messages of one batch share it), which is
// then told what it took.
Read read_message(std::string_view text, std::size_t& room);

// Each element's text of a line holding a JSON array.
std::vector<std::string_view> elements_of(std::string_view text);

// Whether a line holding an array holds more than `most` elements, counting no further.
bool more_elements_than(std::string_view text, std::size_t most);

bool is_array_line(std::string_view line);
bool is_blank(std::string_view line);

bool valid_id(const json::Value& id);

// An id as the key of the requests in flight: its JSON text, so that "1" and 1 stay apart.
std::string key_of(const json::Value& id);

CallResult invalid_request(std::string why = {});
CallResult batch_refusal();
CallResult parse_error(const std::string& why);

}  // namespace quorvel::mcp
