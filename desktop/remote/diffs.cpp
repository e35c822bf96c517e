#include "remote/diffs.hpp"

namespace quorvel::remote::diffs {

Task<std::optional<core::diffs::Snapshot>> files(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<core::diffs::Snapshot>>(scope, "/diffs/" + encode(id) + "/files");
}

}  // namespace quorvel::remote::diffs
