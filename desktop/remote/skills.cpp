/*
 * Fetches a skill version's archive, removes a skill and uploads an archive, turning a not-found
 * answer to the first two into a plain value instead of a failure.
 */
#include "remote/skills.hpp"

#include <utility>

namespace quorvel::remote::skills {

namespace {

std::string skill_path(const std::string& id) { return "/skills/" + encode(id); }

}  // namespace

Task<std::optional<std::string>> bundle(const cloud::Scope& scope, const std::string& id, const std::string& version) {
  QV_CO_TRY(auto fetched, co_await download_if_found(scope, skill_path(id) + "/versions/" + encode(version)));
  if (!fetched) co_return std::optional<std::string>();
  co_return std::optional<std::string>(std::move(fetched->bytes));
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) {
  // The unsettled outcome lets not found become false here; settled then handles the rest, and
  // only a success reaches true.
  auto outcome = co_await del<Unsettled<void>>(scope, skill_path(id));
  if (!outcome && outcome.error().kind == ApiErrorKind::not_found) co_return false;
  QV_CO_CHECK(settled<void>(scope, std::move(outcome)));
  co_return true;
}

Task<records::Skill> post_archive(const cloud::Scope& scope, const std::string& path, std::string archive) {
  return remote::upload<records::Skill>(scope, Method::post, path, "application/zip", std::move(archive));
}

}  // namespace quorvel::remote::skills
