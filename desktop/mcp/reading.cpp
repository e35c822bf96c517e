#include "mcp/reading.hpp"

#include <malloc.h>

#include <nlohmann/json.hpp>

#include "core/json/bounded.hpp"
#include "core/json/codec.hpp"
#include "core/json/names_seen.hpp"
#include "mcp/session.hpp"
#include "text/utf8.hpp"

namespace quorvel::mcp {

namespace {

using Json = json::Value;

// Only a member given twice lets a line that the strict reader refused be read again leniently; any
// other refusal (a nesting too deep, bytes that are not UTF-8) is final.
bool only_repeated(const std::string& why) { return why.starts_with("duplicate field `"); }

// The lenient reading of a line with a repeated member keeps no more than the envelope a refusal
// needs (method, id, the tool's name and that its arguments are an object): deeper values are
// dropped as they are read.
constexpr int envelope_depth = 3;

// What the lenient reading counts for each value it keeps.
constexpr std::size_t kept_value = 80;
// A line refused past this length gives the memory its value took back to the system.
constexpr std::size_t trimmed_after = std::size_t(1) << 20;

// Builds a value as the library's own builder does, a name given again keeping its first place with
// the last value given, but finds each name among the members seen in constant time: the library
// looks through all of an object's members for each new one.
class LenientBuilder {
 public:
  explicit LenientBuilder(Json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(Json::binary_t& v) { return put(std::move(v)); }
  bool key(std::string& k) {
    using Members = Json::object_t::Container;
    auto& members = static_cast<Members&>(stack_.back()->get_ref<Json::object_t&>());
    const auto name_of = [&](std::size_t i) -> std::string_view { return members[i].first; };
    const std::size_t at = names_[stack_.size() - 1].find_or_add(k, members.size(), name_of);
    slot_ = at == json::detail::NamesSeen::none ? &members.emplace_back(std::move(k), nullptr).second
                                                 : &members[at].second;
    return true;
  }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  Json* place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    if (stack_.back()->is_array()) return &stack_.back()->get_ref<Json::array_t&>().emplace_back(std::move(v));
    *slot_ = std::move(v);
    return slot_;
  }
  bool put(Json v) {
    place(std::move(v));
    return true;
  }
  bool open(Json container) {
    if (container.is_object()) {
      if (names_.size() <= stack_.size()) names_.resize(stack_.size() + 1);
      names_[stack_.size()].clear();
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> stack_;
  std::vector<json::detail::NamesSeen> names_;  // of each open object, by its depth
  Json* slot_ = nullptr;
};

// The lenient reading: that builder given only the values no deeper than the envelope, stopping once
// what it kept passes `room`. (The library's filtered parse looks through a container's items at the
// end of each object in it, which takes a line of many small objects a very long time.)
class Envelope {
 public:
  Envelope(Json& root, std::size_t room) : builder_(root), room_(room) {}

  bool null() { return take([&] { return builder_.null(); }); }
  bool boolean(bool v) { return take([&] { return builder_.boolean(v); }); }
  bool number_integer(Json::number_integer_t v) { return take([&] { return builder_.number_integer(v); }); }
  bool number_unsigned(Json::number_unsigned_t v) { return take([&] { return builder_.number_unsigned(v); }); }
  bool number_float(Json::number_float_t v, const std::string& s) {
    return take([&] { return builder_.number_float(v, s); });
  }
  bool string(std::string& v) { return take([&] { return builder_.string(v); }); }
  bool binary(Json::binary_t& v) { return take([&] { return builder_.binary(v); }); }
  bool key(std::string& k) { return take([&] { return builder_.key(k); }); }
  bool start_object(std::size_t n) { return open([&] { return builder_.start_object(n); }); }
  bool start_array(std::size_t n) { return open([&] { return builder_.start_array(n); }); }
  bool end_object() { return --depth_ > envelope_depth || builder_.end_object(); }
  bool end_array() { return --depth_ > envelope_depth || builder_.end_array(); }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
    return builder_.parse_error(at, token, e);
  }

  bool over() const { return over_; }
  std::size_t took() const { return took_; }

 private:
  // A value deeper than the envelope is passed over; one past the room ends the reading.
  template <class Give>
  bool take(Give give) {
    if (depth_ > envelope_depth) return true;
    took_ += kept_value;
    if (took_ > room_) {
      over_ = true;
      return false;
    }
    return give();
  }
  template <class Give>
  bool open(Give give) {
    const bool went_on = take(give);
    ++depth_;
    return went_on;
  }

  LenientBuilder builder_;
  std::size_t room_;
  std::size_t took_ = 0;
  int depth_ = 0;
  bool over_ = false;
};

// Hands each element's text of a JSON array to `each` until it answers false, for a text that reads
// as one (or that starts as one: nothing past the elements handed over is looked at).
template <class Each>
void for_each_element(std::string_view text, Each each) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  std::size_t start = std::string_view::npos;
  auto close = [&](std::size_t end) {
    if (start == std::string_view::npos) return true;
    auto element = text.substr(start, end - start);
    while (!element.empty() && (element.back() == ' ' || element.back() == '\t' || element.back() == '\r' ||
                                element.back() == '\n'))
      element.remove_suffix(1);
    start = std::string_view::npos;
    return each(element);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (depth == 1 && start == std::string_view::npos && !blank && c != ',' && c != ']') start = i;
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) {
        close(i);
        return;
      }
    } else if (c == ',' && depth == 1) {
      if (!close(i)) return;
    }
  }
}

}  // namespace

Read read_message(std::string_view text, std::size_t& room) {
  // The strict reader comes first and alone: nothing else copies or walks a value it has not read
  // within its limits.
  std::size_t built = 0;
  auto strict = json::parse_strict_within(text, room, &built);
  if (strict) {
    room = built < room ? room - built : 0;
    return Read{std::move(strict).value(), std::nullopt, {}};
  }
  Read read;
  // A batch's message said to pass what is left of the room passes what one message may take.
  read.why = built > room ? json::too_large_a_value(largest_value) : strict.error().message;
  if (only_repeated(read.why)) {
    Json message;
    Envelope envelope(message, room);
    const bool whole = Json::sax_parse(text.begin(), text.end(), &envelope, nlohmann::detail::input_format_t::json, true);
    if (envelope.over()) {
      read.why = json::too_large_a_value(largest_value);
    } else if (whole) {
      read.message = std::move(message);
      read.fault = read.why;
      room -= envelope.took();
    }
  }
  if (text.size() > trimmed_after) malloc_trim(0);
  return read;
}

std::vector<std::string_view> elements_of(std::string_view text) {
  std::vector<std::string_view> out;
  for_each_element(text, [&](std::string_view element) {
    out.push_back(element);
    return true;
  });
  return out;
}

bool more_elements_than(std::string_view text, std::size_t most) {
  std::size_t seen = 0;
  for_each_element(text, [&](std::string_view) { return ++seen <= most; });
  return seen > most;
}

bool is_array_line(std::string_view line) {
  auto first = line.find_first_not_of(" \t\r");
  return first != std::string_view::npos && line[first] == '[';
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

bool valid_id(const Json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

std::string key_of(const Json& id) { return id.dump(-1, ' ', false, Json::error_handler_t::replace); }

CallResult invalid_request(std::string why) {
  return quorvel::core::fail(CallError{-32600, why.empty() ? "Invalid request" : "Invalid request: " + why});
}

CallResult batch_refusal() {
  return invalid_request("a batch holds at most " + std::to_string(largest_batch) + " messages");
}

CallResult parse_error(const std::string& why) {
  // The library's reason quotes the bytes it stopped at, which need not be UTF-8.
  return quorvel::core::fail(CallError{-32700, "Parse error: " + utf8::lossy(why)});
}

}  // namespace quorvel::mcp
