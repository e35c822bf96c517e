/*
 * Sends the requests that take a diff off the queue and work on it under a lease. lease comes
 * first, since its answer holds the diff and the lease text. The other calls put the diff's id in
 * their path and that text in their body.
 */
#include "remote/diff_leases.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::diff_leases {

QV_JSON_DEFINE(Leased)
QV_JSON_DEFINE(Until)

namespace {

using Json = nlohmann::ordered_json;

// rest is added unencoded, so it must bring its own slash: "d 1" and "/fail" give
// "/diffs/d%201/fail".
std::string diff_path(const std::string& id, std::string_view rest) { return "/diffs/" + encode(id) + std::string(rest); }

}  // namespace

Answered<OrNoContent<Leased>> lease(const cloud::Scope& scope, const std::string& device) {
  const Json body = {{"device", device}};
  return post<OrNoContent<Leased>>(scope, "/diffs/lease", body);
}

Answered<Unsettled<Until>> keep(const cloud::Scope& scope, const std::string& id, const std::string& lease) {
  const Json body = {{"lease", lease}};
  return post<Unsettled<Until>>(scope, diff_path(id, "/lease"), body);
}

Answered<Unsettled<core::diffs::Diff>> answer(const cloud::Scope& scope, const std::string& id,
                                             const std::string& lease, const std::vector<core::diffs::Group>& groups) {
  // Starting from an array makes an empty groups go out as [] and not null; the loop keeps the
  // given order.
  Json written = Json::array();
  for (const auto& group : groups) written.push_back(core::json::write(group));
  const Json body = {{"lease", lease}, {"groups", std::move(written)}};
  return post<Unsettled<core::diffs::Diff>>(scope, diff_path(id, "/answer"), body);
}

Answered<Unsettled<core::diffs::Diff>> fail(const cloud::Scope& scope, const std::string& id, const std::string& lease,
                                           const std::string& error) {
  const Json body = {{"lease", lease}, {"error", error}};
  return post<Unsettled<core::diffs::Diff>>(scope, diff_path(id, "/fail"), body);
}

}  // namespace quorvel::remote::diff_leases
