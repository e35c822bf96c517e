#pragma once
// One diff's reading order: the snapshot, the repository and the member's model fetched, each
// patch written to the working folder, then Claude asked to place every changed file that is not a
// test in a layer (or Other), number each layer's files and say why each changed: at once for up to
// 150 files, in placing and ordering passes beyond. Each answer is checked; a refused one is asked
// once more with the reason.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "transport/cloud.hpp"
#include "core/diffs.hpp"
#include "differ/progress.hpp"
#include "differ/prompt.hpp"
#include "runtime/asio.hpp"

namespace quorvel::differ {

// How a build ended.
struct Gone {
  std::string reason;  // the diff or its repository no longer exists, or the lease was lost
  friend bool operator==(const Gone&, const Gone&) = default;
};
struct Failed {
  std::string text;  // what the server is told
  friend bool operator==(const Failed&, const Failed&) = default;
};
struct Built {
  std::vector<core::diffs::Group> groups;
  friend bool operator==(const Built&, const Built&) = default;
};
using Outcome = std::variant<Gone, Failed, Built>;

// The fixed sentences of a build, together.
namespace sentences {
inline constexpr std::string_view diff_gone = "the diff is gone";
inline constexpr std::string_view repository_gone = "its repository is gone";
inline constexpr std::string_view patches_failed = "its patches couldn't be written: ";
inline constexpr std::string_view refused_twice = "Claude's answer was refused twice: ";
inline constexpr std::string_view background_failed = "background task failed";
}  // namespace sentences

// The index entries of the paths, in their order: each the first file of that path, its patch file
// named by that file's place among all the diff's files; a path no file has is passed over.
std::vector<prompt::Listed> collect_listed(const std::vector<core::diffs::File>& files,
                                           const std::vector<std::string>& paths);

// Builds the leased diff in its working folder, telling the sink where it stands.
awaitable<Outcome> build(cloud::Scope scope, core::diffs::Diff diff, std::filesystem::path folder,
                         progress::Sink sink);

}  // namespace quorvel::differ
