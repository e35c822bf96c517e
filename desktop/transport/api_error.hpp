#pragma once
// The six ways a request to the API server fails, and the sentences the user reads for them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/logs.hpp"

namespace quorvel::cloud {

enum class ApiErrorKind : std::uint8_t {
  signed_out = 0,   // 401
  not_found = 1,    // 404 with the server's reason
  conflict = 2,     // 409 with the server's reason
  said = 3,         // any other 4xx with the server's reason
  unreachable = 4,  // no answer, or the time limit ran out
  unavailable = 5,  // 5xx, an error without a reason, an answer cut short or of an unexpected shape
};

// The kind's word in the event log, and the level of its api-failed entry.
std::string_view word(ApiErrorKind kind);
logs::Level level(ApiErrorKind kind);

struct ApiError {
  ApiErrorKind kind = ApiErrorKind::unavailable;
  std::string message;  // shown to the user unchanged
  friend bool operator==(const ApiError&, const ApiError&) = default;
};

// The fixed sentences, together so that they read as one set.
namespace sentences {
inline constexpr std::string_view signed_out = "You're signed out. Sign in again.";
inline constexpr std::string_view no_org = "Choose the org you work in first.";
std::string server_failed(unsigned status);        // "Quorvel's server failed (503 Service Unavailable). Try again."
std::string unreachable(std::string_view detail);  // "Quorvel couldn't reach its server, check your connection: …"
std::string cut_short(std::string_view detail);
std::string file_cut_short(std::string_view detail);
std::string unexpected_shape(unsigned status);
}  // namespace sentences

// The status as its number, a blank and its standard reason phrase ("404 Not Found"); a number
// without a standard phrase is followed by "<unknown status code>".
std::string status_text(unsigned status);

// The server's `error` text when the body reads as a refusal record, else none.
std::optional<std::string> read_refusal(std::string_view text);

// The error of an error status and its body.
ApiError refusal(unsigned status, std::string_view text);

}  // namespace quorvel::cloud
