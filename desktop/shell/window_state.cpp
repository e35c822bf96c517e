/*
 * Keeps window geometry as one JSON object with an entry for each window label. Reading and
 * writing both start from read_file, so a write carries over the other windows' entries, and
 * ordered_json keeps them in their order.
 */
#include "shell/window_state.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "storage/file_system.hpp"

namespace quorvel::shell {

namespace {

using json = nlohmann::ordered_json;

// A file that is missing, is not JSON or holds something other than an object counts as empty. The
// parser is told not to throw and gives a discarded value, which is no object.
json read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return json::object();
  std::ostringstream s;
  s << in.rdbuf();
  auto doc = json::parse(s.str(), nullptr, false);
  return doc.is_object() ? doc : json::object();
}

std::optional<int> int_member(const json& o, const char* name) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_number_integer()) return std::nullopt;
  auto v = it->get<long long>();
  // The range is checked before the value is narrowed to int. Negative numbers pass, as a position
  // may have them; sizes are checked by the caller.
  if (v < -1'000'000 || v > 1'000'000) return std::nullopt;
  return static_cast<int>(v);
}

bool bool_member(const json& o, const char* name) {
  auto it = o.find(name);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::optional<WindowState> read_window_state(const std::filesystem::path& file, std::string_view label) {
  json doc = read_file(file);
  auto it = doc.find(std::string(label));
  if (it == doc.end() || !it->is_object()) return std::nullopt;
  const json& o = *it;
  WindowState state;
  auto width = int_member(o, "width");
  auto height = int_member(o, "height");
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  state.width = *width;
  state.height = *height;
  state.x = int_member(o, "x");
  state.y = int_member(o, "y");
  // Half a position is no position: with x = 5 and no y, both are cleared.
  if (!state.x || !state.y) state.x = state.y = std::nullopt;
  state.maximized = bool_member(o, "maximized");
  state.fullscreen = bool_member(o, "fullscreen");
  // "visible" and "decorated", when an older file holds them, are left alone on purpose.
  return state;
}

bool write_window_state(const std::filesystem::path& file, std::string_view label, const WindowState& state) {
  json doc = read_file(file);
  json entry = json::object();
  entry["width"] = state.width;
  entry["height"] = state.height;
  if (state.x && state.y) {
    entry["x"] = *state.x;
    entry["y"] = *state.y;
  }
  entry["maximized"] = state.maximized;
  entry["fullscreen"] = state.fullscreen;
  doc[std::string(label)] = std::move(entry);
  return file_system::replace_file(file, doc.dump(2) + "\n", 0644, ".partial").ok();
}

}  // namespace quorvel::shell
