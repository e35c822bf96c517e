#include "remote/visits.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::visits {

namespace records = quorvel::core::visits;

Task<records::MemberVisits> own(const cloud::Scope& scope) { return get<records::MemberVisits>(scope, "/me/visits"); }

Task<records::MemberVisits> member(const cloud::Scope& scope, const std::string& member_id) {
  return get<records::MemberVisits>(scope, "/members/" + encode(member_id) + "/visits");
}

}  // namespace quorvel::remote::visits
