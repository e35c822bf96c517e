#include "remote/members.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote {

using json = nlohmann::ordered_json;
namespace account = quorvel::core::account;

Task<void> set_member_role(const cloud::Scope& scope, const std::string& user, account::Role role) {
  return put<void>(scope, "/members/" + encode(user), json{{"role", core::json::write(role)}});
}

Task<account::Made> invite(const cloud::Scope& scope, std::string email, account::Role role) {
  return post<account::Made>(scope, "/invitations", json{{"email", std::move(email)}, {"role", core::json::write(role)}});
}

}  // namespace quorvel::remote
