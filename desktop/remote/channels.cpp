#include "remote/channels.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::channels {

namespace records = quorvel::core::channels;

Task<std::vector<records::Channel>> list(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::Channels>(scope, "/channels"));
  co_return std::move(listed.channels);
}

Task<records::Channel> set_owner(const cloud::Scope& scope, const std::string& channel,
                                 const std::optional<records::Owner>& owner) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["owner"] = owner ? core::json::write(*owner) : nlohmann::ordered_json(nullptr);
  return put<records::Channel>(scope, "/channels/" + encode(channel) + "/owner", body);
}

Task<std::optional<core::metrics::ChannelStats>> stats(const cloud::Scope& scope, const std::string& channel) {
  return get<std::optional<core::metrics::ChannelStats>>(scope, "/channels/" + encode(channel) + "/stats");
}

}  // namespace quorvel::remote::channels
