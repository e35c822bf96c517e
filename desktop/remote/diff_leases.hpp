#pragma once
// The diff worker's calls on the organisation's queue of diffs to build: taking a lease, keeping it,
// and handing in the order or the failure under it. Each hands back the client's error as it came,
// for the worker settles each kind in its own way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/diffs.hpp"
#include "core/json/record.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::diff_leases {

// A lease's answer: read in any order or as the three values in order, other members passed over.
struct Leased {
  std::string lease;  // this holding of the lease; every later call on the diff carries it
  std::int64_t until = 0;
  core::diffs::Diff diff;

  static constexpr auto describe() {
    namespace json = core::json;
    return json::record<Leased>("", json::field<&Leased::lease>("lease"), json::field<&Leased::until>("until"),
                                json::field<&Leased::diff>("diff"));
  }
};
QV_JSON(Leased);

struct Until {
  std::int64_t until = 0;

  static constexpr auto describe() {
    namespace json = core::json;
    return json::record<Until>("", json::field<&Until::until>("until"));
  }
};
QV_JSON(Until);

// POST "/diffs/lease" {device}: the diff to build, or none when none waits (204).
Answered<OrNoContent<Leased>> lease(const cloud::Scope& scope, const std::string& device);
// POST "/diffs/{id}/lease" {lease}.
Answered<Unsettled<Until>> keep(const cloud::Scope& scope, const std::string& id, const std::string& lease);
// POST "/diffs/{id}/answer" {lease, groups}; the diff it answers is dropped.
Answered<Unsettled<core::diffs::Diff>> answer(const cloud::Scope& scope, const std::string& id,
                                             const std::string& lease, const std::vector<core::diffs::Group>& groups);
// POST "/diffs/{id}/fail" {lease, error}.
Answered<Unsettled<core::diffs::Diff>> fail(const cloud::Scope& scope, const std::string& id, const std::string& lease,
                                           const std::string& error);

}  // namespace quorvel::remote::diff_leases
