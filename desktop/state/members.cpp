#include "state/members.hpp"

#include "transport/cloud.hpp"
#include "remote/members.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace account = quorvel::core::account;
using quorvel::core::Result;
using quorvel::core::Topic;

Task<void> Members::set_role(std::string org, std::string user, account::Role role) {
  QV_CO_TRY(auto scope, shared_.scope_in(std::move(org)));
  QV_CO_CHECK(co_await remote::set_member_role(scope, user, role));
  shared_.announce({Topic::members});
  co_return Result<void>();
}

Task<account::Made> Members::invite(std::string org, std::string email, account::Role role) {
  QV_CO_TRY(auto scope, shared_.scope_in(std::move(org)));
  QV_CO_TRY(auto made, co_await remote::invite(scope, std::move(email), role));
  shared_.announce({Topic::members});
  co_return made;
}

}  // namespace quorvel::state
