#include "remote/strategy.hpp"

namespace quorvel::remote::strategy {

namespace records = quorvel::core::strategy;

Task<records::Versioned> org(const cloud::Scope& scope) { return get<records::Versioned>(scope, "/strategy"); }

Task<records::Versioned> own(const cloud::Scope& scope) { return get<records::Versioned>(scope, "/me/strategy"); }

Task<std::optional<records::Versioned>> member(const cloud::Scope& scope, const std::string& user_id) {
  return get<std::optional<records::Versioned>>(scope, "/members/" + encode(user_id) + "/strategy");
}

}  // namespace quorvel::remote::strategy
