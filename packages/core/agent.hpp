#pragma once
// The AI engine's installation as the window sees it: the program's version and sign-in, the part of
// its own status answer that is read, and the guides of its documentation.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::agent {

// What the installation check found.
struct ClaudeCode {
  std::optional<std::string> version;
  bool signed_in = false;

  static constexpr auto describe() {
    return json::record<ClaudeCode>(
        "Whether the Claude Code program is installed and signed in.",
        json::field<&ClaudeCode::version>("version",
                                          "What the program printed for its version, trimmed; null when it was not "
                                          "found, failed or printed nothing.")
            .required(),
        json::field<&ClaudeCode::signed_in>("signedIn", "Whether the program reports a signed-in account."));
  }
  friend bool operator==(const ClaudeCode&, const ClaudeCode&) = default;
};
QV_JSON(ClaudeCode);

// The program's answer to "auth status --json": only loggedIn is read, other members are passed over.
struct AuthStatus {
  bool logged_in = false;

  static constexpr auto describe() {
    return json::record<AuthStatus>("", json::field<&AuthStatus::logged_in>("loggedIn"));
  }
};
QV_JSON(AuthStatus);

// A page of the program's documentation that the window opens.
enum class Guide : std::uint8_t { terminal, install };
constexpr auto describe(Guide) {
  using enum Guide;
  return json::enumeration<Guide>("", json::word(terminal, "terminal"), json::word(install, "install"));
}
QV_JSON(Guide);

}  // namespace quorvel::core::agent
