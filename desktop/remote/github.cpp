#include "remote/github.hpp"

namespace quorvel::remote::github {

namespace records = quorvel::core::github;

Task<std::vector<records::Repository>> repositories(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::Repositories>(scope, "/repositories"));
  co_return std::move(listed.repositories);
}

}  // namespace quorvel::remote::github
