/*
 * Reads the running program's path from /proc and decides whether text files can carry it. The
 * check itself has no side effects; nameable wraps it and logs the first refusal in the process.
 */
#include "integrations/process_path.hpp"

#include <atomic>
#include <system_error>

#include <nlohmann/json.hpp>

#include "storage/logs.hpp"
#include "text/utf8.hpp"

namespace quorvel::process_path {

// The error_code form reports a failed read through ec, which becomes the result's error message
// instead of an exception.
quorvel::core::Result<std::filesystem::path> running_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return quorvel::core::fail(ec.message());
  return path;
}

std::optional<std::string> unnameable(const std::filesystem::path& program) {
  const std::string& bytes = program.native();
  if (!utf8::is_valid(bytes)) return "its path is not valid UTF-8";
  // The bytes are read as unsigned, because with a signed char the bytes of a non-ASCII letter
  // would be negative and count as below 0x20.
  for (unsigned char c : bytes)
    if (c < 0x20 || c == 0x7f) return "its path holds a control character";
  return std::nullopt;
}

bool nameable(const std::filesystem::path& program) {
  auto why = unnameable(program);
  if (!why) return true;
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  // test_and_set is atomic, so one caller logs even when several threads arrive together; later
  // calls still return false, without a record.
  if (!said.test_and_set()) {
    // The path is shown with its bytes replaced where they are not UTF-8.
    auto shown = nlohmann::ordered_json(program.native()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    logs::record(logs::Level::warn, "executable-not-nameable",
                 "no launcher, launch-at-login entry or browser host manifest names this program: " + *why,
                 nlohmann::ordered_json{{"path", nlohmann::ordered_json::parse(shown)}});
  }
  return false;
}

}  // namespace quorvel::process_path
