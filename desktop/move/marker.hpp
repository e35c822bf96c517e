#pragma once
// The one-time move of this machine's local data into the organisation, as far as the start-up
// sequence reads it: the marker cloud.json, which says how far the move has come.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::cloud {

enum class Stage {
  needed,  // this machine's local data has still to move into the organisation
  moving,  // the move has begun
  moved,   // the move is done
};

std::string_view stage_word(Stage stage);

struct Marker {
  Stage stage = Stage::needed;
  std::optional<std::string> copy;  // the safety copy of the database the move made
  friend bool operator==(const Marker&, const Marker&) = default;
};

// One object with `stage` (one of the three words) and `copy` (text, null or missing); white space
// around it allowed, other keys ignored. Anything else is no marker.
std::optional<Marker> read_marker(std::string_view text);
// {"stage":…,"copy":…} with no spaces and no line end.
std::string write_marker(const Marker& marker);

// The marker of the data folder: none when the file is missing, unreadable or holds no marker.
std::optional<Marker> load_marker(const std::filesystem::path& path);

// Writes the marker through a temporary file renamed into place, so that a crash never leaves it
// torn; "{path} can't be written: {error}" on failure.
quorvel::core::Result<void> save_data_move(const std::filesystem::path& path, const Marker& marker);

}  // namespace quorvel::cloud

