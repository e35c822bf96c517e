#pragma once
// Web addresses as users, pages and outside services write them: http and https addresses read by
// the WHATWG URL rules, LinkedIn's comment URNs, and profile and company page addresses brought to
// one canonical form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel::core::links {

// An http or https address as the WHATWG URL parser leaves it. The parts are in their serialised
// forms: percent-encoded where the rules encode, the host lower-cased and mapped to ASCII.
struct WebUrl {
  std::string scheme;  // "http" or "https"
  std::string username;
  std::string password;
  std::string host;  // a domain, a dotted IPv4 address, or an IPv6 address in brackets
  std::optional<std::uint16_t> port;  // none when it is the scheme's default
  std::string path;                   // "/" at least
  std::optional<std::string> query;     // without its "?"
  std::optional<std::string> fragment;  // without its "#"
  std::string href;                     // the whole address serialised
};

// Reads an absolute address by the WHATWG URL rules, for the schemes http and https only; none when
// the rules fail it or its scheme is another. A text that is not UTF-8 is no address either, where a
// browser would read each bad byte as U+FFFD.
std::optional<WebUrl> parse_web_url(std::string_view input);

// The post's number and the comment's number of "urn:li:comment:(…:POST,COMMENT)", as digit texts.
std::optional<std::pair<std::string, std::string>> comment_urn_ids(std::string_view urn);

// "https://www.linkedin.com/in/<handle>", from any form of a profile's address.
std::optional<std::string> normalise_profile_url(std::string_view text);

// "https://www.linkedin.com/company/<handle>", from any form of a company page's address.
std::optional<std::string> normalise_company_url(std::string_view text);

// Percent-decoded, lower-cased by the full Unicode rules and encoded again, keeping only the
// unreserved characters; none when the decoded bytes are not UTF-8.
std::optional<std::string> normalise_handle(std::string_view segment);

}  // namespace quorvel::core::links
