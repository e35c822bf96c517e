/*
 * Fetches lists of changed files, dropping unwanted patches during the read, and a single file's
 * content at a commit. Both lists build a trim rule, give the reader its address if paths were
 * named, and unwrap the streamed answer into a plain record. The list of paths is consulted while
 * the answer is read, so it must live until the task is done.
 */
#include "remote/diffs.hpp"

#include <algorithm>

#include "remote/streamed.hpp"

namespace quorvel::remote::diffs {

namespace {

std::string pull_path(const std::string& repository_id, std::uint32_t number) {
  return "/repositories/" + encode(repository_id) + "/pulls/" + std::to_string(number);
}
std::string diff_path(const std::string& id) { return "/diffs/" + encode(id); }

// Keeps a file's patch only when its path is one of those given, byte for byte.
core::json::Trim<records::File> patched_only(const std::vector<std::string>* patched) {
  // Captures the pointer, not the paths. A null list is fine here because the callers then leave
  // the rule unattached; an empty one matches nothing, so no file keeps its patch.
  return {&records::File::patch, &records::File::path, [patched](const std::string& path) {
            return std::ranges::find(*patched, path) != patched->end();
          }};
}

}  // namespace

// Tens of thousands of files with their patches: read a file at a time.
Task<std::optional<records::Snapshot>> files(const cloud::Scope& scope, const std::string& id,
                                             const std::vector<std::string>* patched) {
  using Listed = Streamed<&records::Snapshot::files>;
  const auto trim = patched_only(patched);
  cloud::Reader<Listed> reader;
  // The reader holds only the address; trim sits in the coroutine's frame and so outlasts the
  // await below.
  if (patched) reader.trim = &trim;
  QV_CO_TRY(auto listed, co_await get_read_by<std::optional<Listed>>(scope, diff_path(id) + "/files", reader));
  if (!listed) co_return std::optional<records::Snapshot>();
  co_return std::optional<records::Snapshot>(std::move(listed->value));
}

Task<std::optional<records::PullFiles>> pull_files(const cloud::Scope& scope, const std::string& repository_id,
                                                   std::uint32_t number, const std::vector<std::string>* patched) {
  using Listed = Streamed<&records::PullFiles::files>;
  const auto trim = patched_only(patched);
  cloud::Reader<Listed> reader;
  if (patched) reader.trim = &trim;
  QV_CO_TRY(auto listed, co_await get_read_by<std::optional<Listed>>(
                             scope, pull_path(repository_id, number) + "/files", reader));
  // Not found is a success holding nothing, so it is told apart before listed is dereferenced.
  if (!listed) co_return std::optional<records::PullFiles>();
  co_return std::optional<records::PullFiles>(std::move(listed->value));
}

Task<std::optional<records::Content>> content(const cloud::Scope& scope, const std::string& repository_id,
                                              const std::string& path, const std::string& commit) {
  // The file's path goes into the query, so its slashes add no segments to the route.
  return get<std::optional<records::Content>>(
      scope, path_with_query("/repositories/" + encode(repository_id) + "/contents", {{"path", path}, {"ref", commit}}));
}

}  // namespace quorvel::remote::diffs
