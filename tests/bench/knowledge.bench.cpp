// The knowledge view with nothing new: 5,000 kept files listed by the server and present here, and
// a member's folder of 5,000 files; beside it, a plain listing with lstat of the same two folders.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "knowledge/store.hpp"
#include "storage/db.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace {

using namespace quorvel;
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Used for both folders and for the server's list. The view's answer must also hold exactly this
// many under "files", so the member's own files are not expected in that array.
constexpr int files = 5'000;

class KnowledgeBench : public testing::AppHarness {
 public:
  KnowledgeBench() {
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      // One database handle goes to both the application and the knowledge store.
      auto database = db::open(folder() / "quorvel.db").value();
      parts.database = database;
      parts.knowledge_store = knowledge::Store::open(app().executor(), folder() / "knowledge", database).value();
    });
    json kept = json::array();
    for (int i = 0; i < files; ++i) {
      // Counting from 10,000 keeps every number at five digits, kept-10000.md to kept-14999.md, so
      // name order is also the order of writing.
      const std::string name = "kept-" + std::to_string(10'000 + i) + ".md";
      std::ofstream(kept_folder() / name) << "notes " << i;
      // The size is read back from the disk, so the server's list agrees with the file: "notes 0"
      // gives 7 bytes, "notes 4999" gives 10. The temporary stream above has closed by then, and
      // file_size throws if the file was not written.
      kept.push_back({{"name", name}, {"bytes", fs::file_size(kept_folder() / name)}, {"updatedAt", 1}});
      fs::create_directories(member_folder());
      std::ofstream(member_folder() / ("own-" + std::to_string(10'000 + i) + ".md")) << "mine";
    }
    json settings = json::parse(
        R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
        R"("advanced":false,"timeZone":"UTC","pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})");
    settings["folders"] = json::array({member_folder().string()});
    fake().route("GET", "/v1/orgs/o1/me/settings", testing::Reply::json(200, settings.dump()));
    fake().route("GET", "/v1/orgs/o1/knowledge",
                 testing::Reply::json(200, json{{"files", kept}, {"links", json::array()}}.dump()));
  }
  fs::path kept_folder() { return folder() / "knowledge" / "files"; }
  fs::path member_folder() { return folder() / "own"; }
};

// Built on first use and shared by both benchmarks, so the files are written once, before either
// timed loop.
KnowledgeBench& fixture() {
  static KnowledgeBench bench;
  return bench;
}

void KnowledgeViewWithNothingNew(benchmark::State& s) {
  auto& bench = fixture();
  // Drops what setup and earlier runs asked, so the counter below covers this run's iterations
  // alone.
  bench.fake().forget_requests();
  for (auto _ : s) {
    auto answer = bench.call("knowledge");
    if (!answer.ok || answer.value["files"].size() != files) s.SkipWithError("the view failed");
  }
  // Divided by the iterations when reported: 30 requests over 10 iterations show as 3.
  s.counters["requests"] = benchmark::Counter(static_cast<double>(bench.fake().requests().size()),
                                              benchmark::Counter::kAvgIterations);
}
BENCHMARK(KnowledgeViewWithNothingNew)->Unit(benchmark::kMillisecond);

std::size_t list_with_lstat(const fs::path& folder) {
  std::size_t regular = 0;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link is not counted, nor are the "." and ".."
    // entries.
    if (::lstat((folder / entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++regular;
  }
  ::closedir(dir);
  return regular;
}

void ReaddirAndLstatOfBothFolders(benchmark::State& s) {
  auto& bench = fixture();
  for (auto _ : s) {
    benchmark::DoNotOptimize(list_with_lstat(bench.kept_folder()));
    benchmark::DoNotOptimize(list_with_lstat(bench.member_folder()));
  }
}
BENCHMARK(ReaddirAndLstatOfBothFolders)->Unit(benchmark::kMillisecond);

}  // namespace
