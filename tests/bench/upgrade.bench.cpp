// Upgrading quorvel.db: a file of the first version holding 1,000, 10,000 and 100,000 leads, each
// with a scrape and an activity, brought to this build's version by opening it (target: 2 s at
// 100k), beside one check of every foreign key of the upgraded file, the floor of any upgrade that
// checks them; and a fresh file's whole migration, which the window waits for at its first start.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>

#include "storage/db.hpp"
#include "support/db_files.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A first-version file with `count` leads, each scraped once by one run and holding one post.
void first_version_file(const std::filesystem::path& path, int count) {
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
  auto database = testing::open_at(path, 1);
  testing::exec(*database, "BEGIN");
  testing::exec(*database, R"sql(INSERT INTO runs (id, "trigger", status, started_at, finished_at)
                                  VALUES ('run-1', 'manual', 'succeeded', 1, 2))sql");
  testing::exec(*database, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               std::to_string(count) + R"sql()
    INSERT INTO leads (id, linkedin_url, name, created_at)
      SELECT 'lead-' || i, 'https://www.linkedin.com/in/person-' || i, 'Person ' || i, 1700000000000 + i FROM n)sql");
  testing::exec(*database, R"sql(
    INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at)
      SELECT 'scrape-' || id, 'run-1', id, 'posts', 'succeeded', 1, 1, 1, 2 FROM leads;
    INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, text, occurred_at, raw, created_at)
      SELECT 'activity-' || id, id, 'scrape-' || id, 'post', 'urn:li:activity:' || rowid,
             'https://www.linkedin.com/feed/update/urn:li:activity:' || rowid, 'A post about hiring', 1, '{}',
             1700000000000 + rowid FROM leads;
    COMMIT;)sql");
}

void upgrade_of_a_first_version_file(benchmark::State& state) {
  testing::TempHome home;
  const auto path = home.path() / "quorvel.db";
  double ours = 0, floor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    first_version_file(path, int(state.range(0)));
    state.ResumeTiming();
    auto start = Clock::now();
    auto opened = db::open(path);
    ours += ms_since(start);
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
    start = Clock::now();
    if (testing::value(**opened, "SELECT count(*) FROM pragma_foreign_key_check") != "0")
      return state.SkipWithError("the upgraded file has broken keys");
    floor += ms_since(start);
  }
  const double runs = double(state.iterations());
  state.counters["upgrade_ms"] = ours / runs;                  // target: at most 2,000 at 100k
  state.counters["one_foreign_key_check_ms"] = floor / runs;
  state.counters["checks_worth"] = ours / floor;  // target: at most 7
}
BENCHMARK(upgrade_of_a_first_version_file)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);

void migration_of_a_fresh_file(benchmark::State& state) {
  testing::TempHome home;
  const auto path = home.path() / "quorvel.db";
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    state.ResumeTiming();
    auto opened = db::open(path);
    if (!opened) return state.SkipWithError(opened.error().message.c_str());
  }
}
BENCHMARK(migration_of_a_fresh_file)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
