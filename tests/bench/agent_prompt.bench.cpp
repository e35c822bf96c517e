// The assistant's system prompt for a member with much of their own: 10 folders of 100 listed files
// (each counting 250), 50 skills, 20 repositories with contexts past the cut, a few files and
// links. Run with --benchmark_repetitions for the median; "bytes" is the prompt's size.
#include <benchmark/benchmark.h>

#include <string>

#include "agent/system_prompt.hpp"

namespace {

using namespace quorvel;

// Made on the first call and shared from then on. The content depends only on the loop indices, so
// each run measures the same prompt.
const assistant::PromptInputs& inputs() {
  static const assistant::PromptInputs made = [] {
    assistant::PromptInputs in;
    in.instructions = "Write in British English. Never use exclamation marks.";
    for (int i = 0; i < 10; ++i) {
      assistant::KnownFolder folder{.path = "/home/member/Documents/notes-" + std::to_string(i), .walk = {}};
      // The remainder spreads the paths over year-0 to year-6: file 9 is "year-2/meeting notes
      // 9.md".
      for (int f = 0; f < 100; ++f)
        folder.walk.paths.push_back("year-" + std::to_string(f % 7) + "/meeting notes " + std::to_string(f) + ".md");
      // The count is set apart from the list: 100 paths with a count of 250 describe a folder with
      // 150 files that are not named.
      folder.walk.count = 250;
      in.knowledge.folders.push_back(std::move(folder));
    }
    for (int i = 0; i < 5; ++i) {
      in.knowledge.files.push_back("cv-" + std::to_string(i) + ".pdf");
      // Links 1 and 3 have a title and links 0, 2 and 4 have none, so both cases are in the
      // prompt.
      in.knowledge.links.push_back({.id = "l" + std::to_string(i), .url = "https://example.com/post/" + std::to_string(i),
                                    .title = i % 2 ? std::optional<std::string>("A talk on hiring") : std::nullopt,
                                    .file = "l" + std::to_string(i) + ".md"});
    }
    // Set before the loop below, which builds the path of each SKILL.md from this folder.
    in.skills.folder = "/home/member/.local/share/net.veskand.quorvel/skills";
    in.skills.scratch = "/home/member/.local/share/net.veskand.quorvel/scratch/chat-1";
    for (int i = 0; i < 50; ++i) {
      const std::string name = "skill-" + std::to_string(i);
      // Every fifth skill has scripts, 10 of the 50. The name is copied here because the path
      // needs it as well.
      in.skills.skills.push_back({.name = name,
                                  .description = "Writes the org's weekly carousel from the week's shipped features, "
                                                 "in the brand's colours and voice.",
                                  .skill_md = in.skills.folder / name / "SKILL.md",
                                  .scripts = i % 5 == 0});
    }
    for (int i = 0; i < 20; ++i) {
      // The sentence is 71 characters long, so the loop stops after six of them, at 426.
      std::string context;
      while (context.size() < 400) context += "Features land in apps/desktop; releases are tagged vX.Y.Z; skip docs/. ";
      in.repositories.push_back({.id = "r" + std::to_string(i), .owner = "Veskand", .name = "repo-" + std::to_string(i),
                                 .description = "The desktop app and API", .context = std::move(context),
                                 .created_at = 1, .updated_at = 2});
    }
    return in;
  }();
  return made;
}

void system_prompt_full(benchmark::State& state) {
  // Fetched before the loop, so that building the inputs is not timed.
  const auto& in = inputs();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto prompt = assistant::system_prompt(in);
    // Kept outside the loop for the counters below; the inputs do not change, so any pass can
    // supply the size.
    bytes = prompt.size();
    benchmark::DoNotOptimize(prompt);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  // The rate is in bytes of prompt written, not bytes of input read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(system_prompt_full)->Unit(benchmark::kMicrosecond);

// The twelve fixed sections alone: what the data costs is the difference.
void system_prompt_fixed_only(benchmark::State& state) {
  const assistant::PromptInputs none;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto prompt = assistant::system_prompt(none);
    bytes = prompt.size();
    benchmark::DoNotOptimize(prompt);
  }
  // Subtracting this from the same counter of system_prompt_full gives the size that the member's
  // data adds.
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(system_prompt_fixed_only)->Unit(benchmark::kMicrosecond);

}  // namespace
