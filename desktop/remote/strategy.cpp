/*
 * Drops drafts and lists published versions for the organisation's strategy and the member's own.
 * Each public function only picks a base path and, for versions, a document type; the two helpers
 * do the work for both.
 */
#include "remote/strategy.hpp"

#include <string>

#include "core/json/codec.hpp"

namespace quorvel::remote::strategy {

namespace {

// Views of literals, so they stay valid for as long as a discard coroutine holds one.
constexpr std::string_view org_base = "/strategy";
constexpr std::string_view own_base = "/me/strategy";

std::string at(std::string_view base, std::string_view rest) { return std::string(base) + std::string(rest); }

Task<void> discard_draft_of(const cloud::Scope& scope, std::string_view base) {
  // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
  const std::string path = at(base, "/draft");
  // Not found is done too: there was no draft to drop.
  QV_CO_TRY(bool dropped, co_await remote::removed(scope, path));
  (void)dropped;
  // Reached whether or not a draft was there; other failures have already returned above.
  co_return Result<void>();
}

template <class T>
Task<History<T>> versions_of(const cloud::Scope& scope, std::string_view base, const std::optional<std::string>& from,
                             std::uint32_t limit) {
  // The limit is sent as given. With the own base, no from and a limit of 20 this asks for
  // /me/strategy/versions?limit=20.
  return get<History<T>>(scope, path_with_query(at(base, "/versions"), {{"from", from}, {"limit", std::to_string(limit)}}));
}

}  // namespace

Task<void> discard_draft(const cloud::Scope& scope) { return discard_draft_of(scope, org_base); }

Task<void> discard_own_draft(const cloud::Scope& scope) { return discard_draft_of(scope, own_base); }

Task<History<Strategy>> versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                 std::uint32_t limit) {
  return versions_of<Strategy>(scope, org_base, from, limit);
}

Task<History<MemberStrategy>> own_versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                           std::uint32_t limit) {
  return versions_of<MemberStrategy>(scope, own_base, from, limit);
}

}  // namespace quorvel::remote::strategy
