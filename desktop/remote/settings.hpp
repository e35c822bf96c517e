#pragma once
// The organisation's and the member's settings and the organisation's secrets, under "/v1/orgs/"
// and the scope's organisation. A change is a JSON object of the keys that change; the answer is
// the whole record after it.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/settings.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::settings {

inline constexpr Get<core::settings::OrgSettings, "/settings"> org_settings;
inline constexpr Get<core::settings::MemberSettings, "/me/settings"> member_settings;
inline constexpr Put<core::settings::OrgSettings, "/settings", Json> update_org_settings;
inline constexpr Put<core::settings::MemberSettings, "/me/settings", Json> update_member_settings;

// Saves one secret and answers the server's hint of it.
Task<core::settings::Hint> put_secret(const cloud::Scope& scope, std::string_view name, std::string value);
// GET /secrets/apify-token: the organisation's Apify token, or none when it saved none.
Task<std::optional<std::string>> apify_token(const cloud::Scope& scope);
// Removes one secret; one that was not saved is removed all the same.
Task<void> delete_secret(const cloud::Scope& scope, std::string_view name);

}  // namespace quorvel::remote::settings
