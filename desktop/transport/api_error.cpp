/*
 * Turns an HTTP error status and its body into an `ApiError`, a kind plus a sentence for the user,
 * and maps kinds to their log word and level. `refusal` parses the body through `read_refusal`,
 * then picks the kind from the status and from whether a reason was read. Without a reason it
 * falls back on the fixed `sentences`, which spell a status through `status_text`. Nothing here
 * keeps state between calls.
 */
#include "transport/api_error.hpp"

#include "core/json/codec.hpp"

namespace quorvel::cloud {

namespace {

// The body with which the server explains an error status.
struct Refusal {
  std::string error;
  // Ties the member to the JSON key `error`. Which bodies read as a refusal depends on this
  // record, and so does the kind that `refusal` picks.
  static constexpr auto describe() {
    namespace json = quorvel::core::json;
    return json::record<Refusal>("Why the server refused a request.", json::field<&Refusal::error>("error"));
  }
};
QV_JSON(Refusal);
QV_JSON_DEFINE(Refusal);

}  // namespace

std::string_view word(ApiErrorKind kind) {
  switch (kind) {
    case ApiErrorKind::signed_out: return "signed-out";
    case ApiErrorKind::not_found: return "not-found";
    case ApiErrorKind::conflict: return "conflict";
    case ApiErrorKind::said: return "said";
    case ApiErrorKind::unreachable: return "unreachable";
    case ApiErrorKind::unavailable: return "unavailable";
  }
  // Reached only by a value outside the enum, as each named kind returns above.
  return "unavailable";
}

// A new kind needs a case both here and in `word`; without one it is logged at `error` under the
// word "unavailable".
logs::Level level(ApiErrorKind kind) {
  switch (kind) {
    case ApiErrorKind::signed_out: return logs::Level::info;
    case ApiErrorKind::not_found:
    case ApiErrorKind::conflict:
    case ApiErrorKind::said: return logs::Level::warn;
    case ApiErrorKind::unreachable:
    case ApiErrorKind::unavailable: return logs::Level::error;
  }
  return logs::Level::error;
}

namespace sentences {
std::string server_failed(unsigned status) { return "Quorvel's server failed (" + status_text(status) + "). Try again."; }
std::string unreachable(std::string_view detail) {
  // The detail is copied into a string because `+` doesn't join a `std::string` and a
  // `std::string_view` before C++26.
  return "Quorvel couldn't reach its server, check your connection: " + std::string(detail);
}
std::string cut_short(std::string_view detail) { return "the server's answer was cut short (" + std::string(detail) + ")"; }
std::string file_cut_short(std::string_view detail) { return "the file was cut short (" + std::string(detail) + ")"; }
// Like the two above, a clause without capital or full stop: 200 gives "the server answered 200 OK
// in an unexpected shape".
std::string unexpected_shape(unsigned status) { return "the server answered " + status_text(status) + " in an unexpected shape"; }
}  // namespace sentences

namespace {

// The views point at string literals, so they stay valid after the call. An unlisted status gives
// an empty view, which `status_text` tests for.
std::string_view reason_phrase(unsigned status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return {};
  }
}

}  // namespace

std::string status_text(unsigned status) {
  auto phrase = reason_phrase(status);
  // For example, 404 gives "404 Not Found" and 599 gives "599 <unknown status code>".
  return std::to_string(status) + " " + std::string(phrase.empty() ? "<unknown status code>" : phrase);
}

std::optional<std::string> read_refusal(std::string_view text) {
  auto refusal = quorvel::core::json::read<Refusal>(text);
  if (!refusal.ok()) return std::nullopt;
  // This `error` is the record's text, not the failure of the parse, which has already returned.
  return std::move(refusal).value().error;
}

ApiError refusal(unsigned status, std::string_view text) {
  auto said = read_refusal(text);
  // Tested before the missing reason, so a 401 with an unreadable body is still `signed_out`. The
  // change listener forgets the session on that kind alone.
  if (status == 401) return {ApiErrorKind::signed_out, said ? *said : std::string(sentences::signed_out)};
  // Takes any other status without a reason, even a 404 whose body is an HTML page, which then
  // becomes `unavailable` and not `not_found`. Past this line `said` holds a value, so the cases
  // below may dereference it.
  if (!said) return {ApiErrorKind::unavailable, sentences::server_failed(status)};
  switch (status) {
    case 404: return {ApiErrorKind::not_found, *said};
    case 409: return {ApiErrorKind::conflict, *said};
    default:
      // With a reason, 422 becomes `said` while 503 stays `unavailable`, though both show the
      // server's own words.
      if (status >= 400 && status <= 499) return {ApiErrorKind::said, *said};
      return {ApiErrorKind::unavailable, *said};
  }
}

}  // namespace quorvel::cloud
