/*
 * Turns the marker into JSON text and back, and keeps it on disk. Loading hands the file's text to
 * the strict parser and gives no marker as soon as a check fails; saving renders the text and
 * replaces the file. Both directions take the stage's spelling from the same switch, so they can't
 * drift apart.
 */
#include "move/marker.hpp"

#include <nlohmann/json.hpp>

#include "storage/file_system.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::cloud {

std::string_view stage_word(Stage stage) {
  switch (stage) {
    case Stage::needed: return "needed";
    case Stage::moving: return "moving";
    case Stage::moved: return "moved";
  }
  return "needed";
}

namespace {

std::optional<Stage> stage_named(std::string_view word) {
  for (const auto stage : {Stage::needed, Stage::moving, Stage::moved})
    if (stage_word(stage) == word) return stage;
  return std::nullopt;
}

}  // namespace

std::optional<Marker> read_marker(std::string_view text) {
  auto parsed = read_json_strictly(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto& value = *parsed;
  auto stage = value.find("stage");
  if (stage == value.end() || !stage->is_string()) return std::nullopt;
  Marker marker;
  const auto named = stage_named(stage->get_ref<const std::string&>());
  if (!named) return std::nullopt;
  marker.stage = *named;
  // A missing key and a null both leave the copy empty, while a value of another type, such as 5,
  // rejects the whole marker.
  if (auto copy = value.find("copy"); copy != value.end() && !copy->is_null()) {
    if (!copy->is_string()) return std::nullopt;
    marker.copy = copy->get<std::string>();
  }
  return marker;
}

std::string write_marker(const Marker& marker) {
  // ordered_json keeps the order of insertion, so stage comes before copy; the plain json type
  // would sort the keys.
  nlohmann::ordered_json out;
  out["stage"] = stage_word(marker.stage);
  out["copy"] = marker.copy ? nlohmann::ordered_json(*marker.copy) : nlohmann::ordered_json();
  return out.dump();
}

std::optional<Marker> load_marker(const std::filesystem::path& path) {
  auto text = file_system::read_file(path);
  if (!text) return std::nullopt;
  return read_marker(*text);
}

quorvel::core::Result<void> save_data_move(const std::filesystem::path& path, const Marker& marker) {
  auto written = file_system::replace_file(path, write_marker(marker));
  if (!written) return quorvel::core::fail(path.string() + " can't be written: " + written.error().message);
  return {};
}

}  // namespace quorvel::cloud
