#include "remote/channels.hpp"

namespace quorvel::remote::channels {

namespace records = quorvel::core::channels;

Task<std::vector<records::Channel>> list(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::Channels>(scope, "/channels"));
  co_return std::move(listed.channels);
}

}  // namespace quorvel::remote::channels
