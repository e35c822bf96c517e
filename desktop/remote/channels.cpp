/*
 * Sends the PUT that sets or clears a channel's owner and returns the channel from the answer.
 */
#include "remote/channels.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::channels {

namespace records = quorvel::core::channels;

Task<records::Channel> set_owner(const cloud::Scope& scope, const std::string& channel,
                                 const std::optional<records::Owner>& owner) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  // Both branches have to be JSON for the conditional, so the null is built explicitly.
  body["owner"] = owner ? core::json::write(*owner) : nlohmann::ordered_json(nullptr);
  return put<records::Channel>(scope, "/channels/" + encode(channel) + "/owner", body);
}

}  // namespace quorvel::remote::channels
