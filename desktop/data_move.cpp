/*
 * Turns the marker file into a Marker and back, and keeps the move's shared object in step with
 * it. At start-up load_data_move reads the file, writes it back and builds the DataMove; later
 * changes go through set_marker, which saves by the same function. Both write the file first and
 * change the flag or the object only afterwards, so a failed write leaves those as they were.
 */
#include "data_move.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "file_system.hpp"

namespace quorvel::cloud {

std::string_view stage_word(Stage stage) {
  switch (stage) {
    case Stage::needed: return "needed";
    case Stage::moving: return "moving";
    case Stage::moved: return "moved";
  }
  // Reached only by a value outside the enum; the switch covers the three stages.
  return "needed";
}

std::optional<Marker> read_marker(std::string_view text) {
  // With exceptions turned off, bad text, including anything but white space after the object,
  // gives a discarded value that the next line catches.
  auto value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  auto stage = value.find("stage");
  if (stage == value.end() || !stage->is_string()) return std::nullopt;
  Marker marker;
  const auto& word = stage->get_ref<const std::string&>();
  if (word == "needed") marker.stage = Stage::needed;
  else if (word == "moving") marker.stage = Stage::moving;
  else if (word == "moved") marker.stage = Stage::moved;
  else return std::nullopt;
  // A missing copy and a null one both mean none. Any other type voids the whole marker, so
  // {"stage":"moving","copy":5} is not read as moving.
  if (auto copy = value.find("copy"); copy != value.end() && !copy->is_null()) {
    if (!copy->is_string()) return std::nullopt;
    marker.copy = copy->get<std::string>();
  }
  return marker;
}

std::string write_marker(const Marker& marker) {
  nlohmann::ordered_json out;
  out["stage"] = stage_word(marker.stage);
  // A default-constructed JSON value is null, so the key is written even when there is no copy.
  out["copy"] = marker.copy ? nlohmann::ordered_json(*marker.copy) : nlohmann::ordered_json();
  return out.dump();
}

std::optional<Marker> load_marker(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return read_marker(text.str());
}

quorvel_core::Result<void> save_data_move(const std::filesystem::path& path, const Marker& marker) {
  auto written = file_system::replace_file(path, write_marker(marker));
  if (!written) return quorvel_core::fail(path.string() + " can't be written: " + written.error().message);
  return {};
}

quorvel_core::Result<std::shared_ptr<DataMove>> load_data_move(const std::filesystem::path& data_folder,
                                                               std::shared_ptr<db::Database> database,
                                                               std::shared_ptr<std::atomic<bool>> signed_in,
                                                               std::shared_ptr<std::atomic<bool>> moving,
                                                               Announcer announce) {
  auto path = data_folder / "cloud.json";
  auto read = load_marker(path);
  // Copies out of read, which is asked again below whether a marker was found.
  Marker marker = read.value_or(Marker{});
  QV_CHECK(save_data_move(path, marker));
  // Has to come before the return, which moves both the pointer and the marker away.
  moving->store(marker.stage != Stage::moved);
  return std::make_shared<DataMove>(data_folder, std::move(database), std::move(signed_in), std::move(moving), announce,
                                    std::move(marker), !read.has_value());
}

}  // namespace quorvel::cloud

namespace quorvel {

DataMove::DataMove(std::filesystem::path data_folder, std::shared_ptr<db::Database> database,
                   std::shared_ptr<std::atomic<bool>> signed_in, std::shared_ptr<std::atomic<bool>> moving,
                   Announcer announce, cloud::Marker marker, bool marker_missing)
    : data_folder_(std::move(data_folder)),
      database_(std::move(database)),
      signed_in_(std::move(signed_in)),
      moving_(std::move(moving)),
      announce_(announce),
      marker_missing_(marker_missing),
      marker_(std::move(marker)),
      state_(marker_.stage == cloud::Stage::moved ? State::finished : State::initial) {}

quorvel_core::Result<void> DataMove::set_marker(cloud::Marker marker) {
  // Held during the file write as well, so that two callers can't leave the file with one marker
  // and the object with the other.
  std::lock_guard guard(lock_);
  QV_CHECK(cloud::save_data_move(marker_path(), marker));
  marker_ = std::move(marker);
  if (marker_.stage == cloud::Stage::moved) {
    moving_->store(false);
    state_ = State::finished;
  }
  return {};
}

cloud::Marker DataMove::marker() {
  std::lock_guard guard(lock_);
  return marker_;
}

DataMove::State DataMove::state() {
  std::lock_guard guard(lock_);
  return state_;
}

}  // namespace quorvel
