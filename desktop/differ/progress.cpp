/*
 * Keeps one build's progress record and finds which patch files the assistant opened.
 * patches_read_by unwraps an output line and leaves its content blocks to read_patches, whose
 * names have the form Reporter::add_reads counts. Both Reporter setters change the state and copy
 * a snapshot under the lock, then call the sink once the lock is released.
 */
#include "differ/progress.hpp"

#include "core/json/codec.hpp"

namespace quorvel::differ {

QV_JSON_DEFINE(Progress)

namespace progress {

std::optional<Progress> current(Slot& slot) {
  std::lock_guard guard(slot.lock);
  return slot.now;
}

nlohmann::ordered_json written(const std::optional<Progress>& value) {
  if (!value) return nullptr;
  return core::json::write(*value);
}

Progress Reporter::snapshot_locked() const {
  return Progress{diff_, step_, static_cast<std::uint64_t>(read_.size()), patches_};
}

void Reporter::set_step(std::string step) {
  Progress snapshot;
  {
    std::lock_guard guard(lock_);
    step_ = std::move(step);
    snapshot = snapshot_locked();
  }
  // The sink runs outside the lock, so it may call back into this reporter without deadlocking on
  // the mutex.
  sink_(std::move(snapshot));
}

void Reporter::add_reads(const std::vector<std::string>& names) {
  Progress snapshot;
  {
    std::lock_guard guard(lock_);
    auto before = read_.size();
    for (const auto& name : names) read_.insert(name);
    // The set ignores names it already holds, so an unchanged size means nothing new; an empty
    // list also ends here.
    if (read_.size() == before) return;
    snapshot = snapshot_locked();
  }
  sink_(std::move(snapshot));
}

std::vector<std::string> read_patches(const nlohmann::ordered_json& content) {
  std::vector<std::string> names;
  if (!content.is_array()) return names;
  for (const auto& block : content) {
    // The null default makes a missing or non-string "type" compare unequal instead of throwing.
    if (!block.is_object() || block.value("type", nlohmann::ordered_json()) != "tool_use") continue;
    if (block.value("name", nlohmann::ordered_json()) != "Read") continue;
    auto input = block.find("input");
    if (input == block.end() || !input->is_object()) continue;
    auto path = input->find("file_path");
    if (path == input->end() || !path->is_string()) continue;
    const auto& text = path->get_ref<const std::string&>();
    auto at = text.find("patches/");
    if (at == std::string::npos) continue;
    names.push_back(text.substr(at));
  }
  return names;
}

std::vector<std::string> patches_read_by(const nlohmann::ordered_json& line) {
  if (!line.is_object() || line.value("type", nlohmann::ordered_json()) != "assistant") return {};
  auto message = line.find("message");
  if (message == line.end() || !message->is_object()) return {};
  auto content = message->find("content");
  if (content == message->end()) return {};
  return read_patches(*content);
}

}  // namespace progress
}  // namespace quorvel::differ
