/*
 * Decides which names may become files in the knowledge folder. plain_file_name checks the shape
 * alone, and server_file_name adds the control character check and logs a refusal once per name
 * through RefusedNames.
 */
#include "knowledge/names.hpp"

#include <nlohmann/json.hpp>

#include "storage/logs.hpp"
#include "text/utf8.hpp"

namespace quorvel::knowledge {

namespace {

// C0, DEL and the C1 controls as UTF-8 writes them (0xC2 0x80 to 0xC2 0x9F).
bool has_control(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Without the cast, a signed char would make bytes from 0x80 up negative, and so below 0x20.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string_view> plain_file_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return std::nullopt;
  // The length is given because the last character searched for is NUL, which would otherwise end
  // the text.
  if (name.find_first_of(std::string_view("/:\\\0", 4)) != std::string_view::npos) return std::nullopt;
  return name;
}

bool RefusedNames::first_time(std::string_view name) {
  std::lock_guard guard(lock_);
  // Testing and inserting are one step under the lock, so two callers cannot both be first with a
  // name.
  return seen_.emplace(name).second;
}

std::optional<std::string_view> server_file_name(std::string_view name, RefusedNames& refused) {
  if (plain_file_name(name) && !has_control(name)) return name;
  if (refused.first_time(name))
    logs::record(logs::Level::warn, "knowledge-name-refused", "the server named a file with a name Quorvel does not use",
                 nlohmann::ordered_json{{"name", utf8::lossy(name)}});
  return std::nullopt;
}

}  // namespace quorvel::knowledge
