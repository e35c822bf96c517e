#pragma once
// LinkedIn's identifiers as users, pages and outside services write them: comment URNs, and
// profile and company page addresses brought to one canonical form.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel::core::links {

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
