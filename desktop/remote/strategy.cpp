#include "remote/strategy.hpp"

#include <string>

#include "core/json/codec.hpp"

namespace quorvel::remote::strategy {

namespace {

constexpr std::string_view org_base = "/strategy";
constexpr std::string_view own_base = "/me/strategy";

std::string at(std::string_view base, std::string_view rest) { return std::string(base) + std::string(rest); }

template <class T>
Task<std::optional<Draft<T>>> draft_of(const cloud::Scope& scope, std::string_view base) {
  return get<OrNull<Draft<T>>>(scope, at(base, "/draft"));
}

template <class T>
Task<std::optional<Draft<T>>> save_draft_of(const cloud::Scope& scope, std::string_view base, const T& strategy) {
  return put<OrNull<Draft<T>>>(scope, at(base, "/draft"), core::json::write(strategy));
}

Task<void> discard_draft_of(const cloud::Scope& scope, std::string_view base) {
  // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
  const std::string path = at(base, "/draft");
  // Not found is done too: there was no draft to drop.
  QV_CO_TRY(bool dropped, co_await remote::removed(scope, path));
  (void)dropped;
  co_return Result<void>();
}

template <class T>
Task<History<T>> versions_of(const cloud::Scope& scope, std::string_view base, const std::optional<std::string>& from,
                             std::uint32_t limit) {
  return get<History<T>>(scope, path_with_query(at(base, "/versions"), {{"from", from}, {"limit", std::to_string(limit)}}));
}

Task<bool> delete_version_of(const cloud::Scope& scope, std::string_view base, const std::string& id) {
  return removed(scope, at(base, "/versions/") + encode(id));
}

}  // namespace

Task<Versioned<Strategy>> org(const cloud::Scope& scope) { return get<Versioned<Strategy>>(scope, org_base); }

Task<Versioned<MemberStrategy>> own(const cloud::Scope& scope) {
  return get<Versioned<MemberStrategy>>(scope, own_base);
}

Task<std::optional<Versioned<MemberStrategy>>> member(const cloud::Scope& scope, const std::string& user_id) {
  return get<std::optional<Versioned<MemberStrategy>>>(scope, "/members/" + encode(user_id) + "/strategy");
}

Task<std::optional<Draft<Strategy>>> draft(const cloud::Scope& scope) { return draft_of<Strategy>(scope, org_base); }

Task<std::optional<Draft<MemberStrategy>>> own_draft(const cloud::Scope& scope) {
  return draft_of<MemberStrategy>(scope, own_base);
}

Task<std::optional<Draft<Strategy>>> save_draft(const cloud::Scope& scope, const Strategy& strategy) {
  return save_draft_of(scope, org_base, strategy);
}

Task<std::optional<Draft<MemberStrategy>>> save_own_draft(const cloud::Scope& scope, const MemberStrategy& strategy) {
  return save_draft_of(scope, own_base, strategy);
}

Task<void> discard_draft(const cloud::Scope& scope) { return discard_draft_of(scope, org_base); }

Task<void> discard_own_draft(const cloud::Scope& scope) { return discard_draft_of(scope, own_base); }

Task<Versioned<Strategy>> save(const cloud::Scope& scope, const Strategy& strategy) {
  return put<Versioned<Strategy>>(scope, org_base, core::json::write(strategy));
}

Task<Versioned<MemberStrategy>> save_own(const cloud::Scope& scope, const MemberStrategy& strategy) {
  return put<Versioned<MemberStrategy>>(scope, own_base, core::json::write(strategy));
}

Task<History<Strategy>> versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                 std::uint32_t limit) {
  return versions_of<Strategy>(scope, org_base, from, limit);
}

Task<History<MemberStrategy>> own_versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                           std::uint32_t limit) {
  return versions_of<MemberStrategy>(scope, own_base, from, limit);
}

Task<bool> delete_version(const cloud::Scope& scope, const std::string& id) {
  return delete_version_of(scope, org_base, id);
}

Task<bool> delete_own_version(const cloud::Scope& scope, const std::string& id) {
  return delete_version_of(scope, own_base, id);
}

}  // namespace quorvel::remote::strategy
