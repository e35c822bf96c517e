#include "remote/channels.hpp"

namespace quorvel::remote::channels {

namespace records = quorvel::core::channels;

Task<std::vector<records::Channel>> list(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::Channels>(scope, "/channels"));
  co_return std::move(listed.channels);
}

Task<std::optional<core::metrics::ChannelStats>> stats(const cloud::Scope& scope, const std::string& channel) {
  return get<std::optional<core::metrics::ChannelStats>>(scope, "/channels/" + encode(channel) + "/stats");
}

}  // namespace quorvel::remote::channels
