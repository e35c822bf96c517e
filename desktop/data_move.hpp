#pragma once
// The one-time move of this machine's local data into the organisation, as far as the start-up
// sequence builds it: the marker cloud.json, which says how far the move has come, and the move's
// shared object. The move itself (safety copy, upload of the local tables) runs on that object.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "announce.hpp"
#include "core/result.hpp"

namespace quorvel::db {
class Database;
}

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
quorvel_core::Result<void> save_data_move(const std::filesystem::path& path, const Marker& marker);

}  // namespace quorvel::cloud

namespace quorvel {

class DataMove {
 public:
  enum class State {
    initial,   // the move has not run in this process
    finished,  // cloud.json says "moved"
  };

  DataMove(std::filesystem::path data_folder, std::shared_ptr<db::Database> database,
           std::shared_ptr<std::atomic<bool>> signed_in, std::shared_ptr<std::atomic<bool>> moving, Announcer announce,
           cloud::Marker marker, bool marker_missing);

  // The move's own write of the marker: on success the new stage and copy are kept; when the stage
  // is "moved" the move-pending flag clears and the object is finished.
  quorvel_core::Result<void> set_marker(cloud::Marker marker);

  cloud::Marker marker();
  State state();
  bool marker_missing() const { return marker_missing_; }
  std::filesystem::path marker_path() const { return data_folder_ / "cloud.json"; }

  const std::filesystem::path& data_folder() const { return data_folder_; }
  const std::shared_ptr<db::Database>& database() const { return database_; }
  const std::shared_ptr<std::atomic<bool>>& signed_in() const { return signed_in_; }
  const std::shared_ptr<std::atomic<bool>>& moving() const { return moving_; }
  const Announcer& announce() const { return announce_; }

 private:
  std::filesystem::path data_folder_;
  std::shared_ptr<db::Database> database_;
  std::shared_ptr<std::atomic<bool>> signed_in_;
  std::shared_ptr<std::atomic<bool>> moving_;
  Announcer announce_;
  const bool marker_missing_;

  std::mutex lock_;
  cloud::Marker marker_;
  State state_;
};

namespace cloud {

// Reads cloud.json, writes it back at once (as read, or "needed" with no copy when there was none),
// sets the move-pending flag unless the stage is "moved", and builds the move's object, which
// remembers whether the marker was missing. A failed write is "{path} can't be written: {error}".
quorvel_core::Result<std::shared_ptr<DataMove>> load_data_move(const std::filesystem::path& data_folder,
                                                               std::shared_ptr<db::Database> database,
                                                               std::shared_ptr<std::atomic<bool>> signed_in,
                                                               std::shared_ptr<std::atomic<bool>> moving,
                                                               Announcer announce);

}  // namespace cloud
}  // namespace quorvel
