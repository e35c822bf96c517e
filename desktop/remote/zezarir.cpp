#include "remote/zezarir.hpp"

namespace quorvel::remote::zezarir {

namespace records = quorvel::core::zezarir;

Task<std::vector<records::Account>> accounts(const cloud::Scope& scope, const records::AccountFilter& filter) {
  const auto path = path_with_query("/zezarir/accounts", {{"platform", word_of(filter.platform)}, {"key", filter.key}});
  QV_CO_TRY(auto listed, co_await get<records::AccountList>(scope, path));
  co_return std::move(listed.accounts);
}

Task<records::Connections> connections(const cloud::Scope& scope) {
  return get<records::Connections>(scope, "/zezarir/connections");
}

}  // namespace quorvel::remote::zezarir
