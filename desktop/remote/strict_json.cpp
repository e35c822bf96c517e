/*
 * Parses JSON text into an ordered tree through nlohmann's SAX events, yielding nothing if the
 * text is malformed or an object names a member twice. Scalars are placed straight into the
 * innermost open container; objects and arrays are also pushed on a stack until their end event.
 */
#include "remote/strict_json.hpp"

#include <string>
#include <vector>

namespace quorvel::cloud {

namespace {

using json = nlohmann::ordered_json;

// Builds the value as nlohmann's own reader would, refusing a member that an object already holds.
class StrictReader {
 public:
  explicit StrictReader(json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(json::number_integer_t v) { return put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return put(v); }
  bool number_float(json::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(std::string& k) {
    // Returning false stops the parse. A member exists as soon as its value is placed, so
    // {"a":1,"a":2} ends at the second key.
    if (stack_.back()->contains(k)) return false;
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  json* place(json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    json& slot = top[key_];
    slot = std::move(v);
    return &slot;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  json& root_;
  // Pointers into the tree stay valid because only the innermost open container grows: its parent
  // gains no element until it is popped.
  std::vector<json*> stack_;
  std::string key_;
};

}  // namespace

std::optional<nlohmann::ordered_json> read_json_strictly(std::string_view text) {
  json root;
  StrictReader reader(root);
  // The two flags demand that the text ends after one value and refuse comments.
  bool ok = json::sax_parse(text, &reader, json::input_format_t::json, true, false);
  if (!ok) return std::nullopt;
  return root;
}

}  // namespace quorvel::cloud
