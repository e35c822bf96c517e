#pragma once
// One call of the page, as the shell hands it to the dispatch, and its one answer.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace quorvel::commands {

// Request headers by their lower-case names.
using Headers = std::map<std::string, std::string>;

// The bytes of a file command and the headers that say what they are.
struct RawBody {
  std::string bytes;
  Headers headers;
};

// One object of named arguments (or nothing: null), or raw bytes with headers.
using Payload = std::variant<nlohmann::ordered_json, RawBody>;

// A JSON value on success; on failure the sentence for the page, unchanged.
struct Answer {
  bool ok = true;
  nlohmann::ordered_json value;

  static Answer success(nlohmann::ordered_json v) { return {true, std::move(v)}; }
  static Answer failure(std::string sentence) { return {false, nlohmann::ordered_json(std::move(sentence))}; }
  // The sentence of a failed answer.
  std::string sentence() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

struct Call {
  std::string name;
  Payload payload = nlohmann::ordered_json();
  std::string window = "main";
  // Called exactly once with the answer, from whichever thread finished the call.
  std::function<void(Answer)> respond;
};

// The shell's answer to a name that matches no command.
inline std::string not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace quorvel::commands
