#pragma once
// Diffs of pull requests, their file snapshots and viewed marks, a pull request's changed files and
// a repository's file at a commit, under "/v1/orgs/" and the scope's organisation. Ids travel as one
// encoded path segment each; the number in decimal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/diffs.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::diffs {

namespace records = quorvel::core::diffs;

// POST "/repositories/{id}/pulls/{number}/diffs" with {}: the new diff.
inline constexpr Post<records::Diff, "/repositories/{}/pulls/{n}/diffs"> start;
// GET the same path, newest first; nothing when the server has no such repository or pull request.
inline constexpr Get<std::optional<records::Diffs>, "/repositories/{}/pulls/{n}/diffs"> pull_diffs;
// GET "/diffs/{id}"; nothing when the server has no such diff.
inline constexpr Get<std::optional<records::Diff>, "/diffs/{}"> diff;
// GET "/diffs/{id}/files"; nothing when the server has no such diff. With patched given, only the
// files at those paths (byte for byte) keep their patch: the others' are dropped as they are read.
Task<std::optional<records::Snapshot>> files(const cloud::Scope& scope, const std::string& id,
                                             const std::vector<std::string>* patched = nullptr);

// GET "/repositories/{id}/pulls/{number}/files"; nothing when the server has no such one. With
// patched given, only the files at those paths keep their patch, as files does.
Task<std::optional<records::PullFiles>> pull_files(const cloud::Scope& scope, const std::string& repository_id,
                                                   std::uint32_t number,
                                                   const std::vector<std::string>* patched = nullptr);
// GET "/repositories/{id}/contents?path=…&ref=…"; nothing when the server has no such one.
Task<std::optional<records::Content>> content(const cloud::Scope& scope, const std::string& repository_id,
                                              const std::string& path, const std::string& commit);
// GET "/diffs/{id}/views"; nothing when the server has no such diff.
inline constexpr Get<std::optional<records::Viewed>, "/diffs/{}/views"> views;
// PUT "/diffs/{id}/views" with {paths, viewed}.
inline constexpr Put<records::Viewed, "/diffs/{}/views",
                         Keys<Key<"paths", std::vector<std::string>>, Key<"viewed", bool>>>
    mark_views;

}  // namespace quorvel::remote::diffs
