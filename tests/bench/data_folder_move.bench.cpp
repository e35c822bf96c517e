// The one-time move of the old data folder: how long it takes for a folder like a member's, and
// the crash run, which kills the real executable at random moments of a move across file systems
// (the old folder on /dev/shm, the new place on the home's disk) and checks that the next start
// ends with every file whole at the new place.
//
//   build/dev/tests/bench/quorvel_bench --benchmark_filter=DataFolderMove

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "base/folder_move.hpp"
#include "base/paths.hpp"
#include "storage/db.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder like a member's after some use: the database, the session, the cloud marker, 200
// knowledge files and a 4 MiB skills archive.
void fill_like_a_member(const fs::path& folder) {
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  {
    auto database = db::open(folder / "quorvel.db");
    if (!database) throw std::runtime_error(database.error().message);
    (void)db::write_setting(**database, db::SettingKey::instructions, "Keep it short.");
  }
  std::ofstream(folder / "session.json") << R"({"token":"tok","org":"o1"})";
  fs::permissions(folder / "session.json", fs::perms(0600));
  std::ofstream(folder / "cloud.json") << R"({"stage":"moved","copy":null})";
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    auto file = folder / "knowledge" / "files" / ("note-" + std::to_string(i) + ".md");
    fs::create_directories(file.parent_path());
    std::string text(4096, ' ');
    for (auto& c : text) c = static_cast<char>('a' + random() % 26);
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string archive(4 << 20, '\0');
  for (auto& c : archive) c = static_cast<char>(random());
  fs::create_directories(folder / "skills");
  std::ofstream(folder / "skills" / "mirror.zip", std::ios::binary) << archive;
}

// Each regular file's mode and bytes, but for the single-instance lock that every start makes.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  if (!fs::is_directory(folder)) return found;
  for (auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == "instance.lock") continue;
    auto mode = std::to_string(static_cast<unsigned>(fs::status(entry.path()).permissions()));
    found[fs::relative(entry.path(), folder).string()] = mode + " " + slurp(entry.path());
  }
  return found;
}

// A home whose Library lies on /dev/shm, so that the move crosses file systems.
struct SplitHome {
  SplitHome() {
    std::string tmpl = "/dev/shm/quorvel-library-XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp on /dev/shm failed");
    library = tmpl;
    fs::create_symlink(library, home.path() / "Library");
    fs::create_directories(library / "Application Support");
  }
  ~SplitHome() {
    std::error_code ec;
    fs::remove_all(library, ec);
  }
  fs::path old() const { return paths::old_data_folder_in(home.path()); }
  fs::path now() const { return paths::data_folder_in(home.path()); }
  ProcessOptions start() const {
    // No display: the start moves the folder and then ends, unable to open a window.
    ProcessOptions options;
    options.env = {{"HOME", home.path().string()}, {"TMPDIR", home.path().string()}};
    if (const char* path = std::getenv("PATH")) options.env["PATH"] = path;
    options.limit = 120s;
    return options;
  }
  TempHome home;
  fs::path library;
};

void BM_DataFolderMove_time(benchmark::State& state) {
  const bool across = state.range(0) == 1;
  auto exdev = +[](const char*, const char*) {
    errno = EXDEV;
    return -1;
  };
  for (auto _ : state) {
    state.PauseTiming();
    TempHome home;
    fill_like_a_member(paths::old_data_folder_in(home.path()));
    state.ResumeTiming();
    auto moved = paths::move_old_data_folder(home.path(), across ? exdev : &paths::rename_no_replace);
    if (!moved) state.SkipWithError(moved.error().message.c_str());
  }
  state.SetLabel(across ? "copied, checked, removed" : "one rename");
}
BENCHMARK(BM_DataFolderMove_time)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DataFolderMove_killed_starts(benchmark::State& state) {
  const int trials = static_cast<int>(state.range(0));
  // What the folder holds, and how long an uncut start takes to move it and end.
  TempHome model;
  fill_like_a_member(model.path() / "model");
  const auto expected = contents(model.path() / "model");
  double uncut_ms = 0;
  for (int i = 0; i < 3; ++i) {
    SplitHome home;
    fs::copy(model.path() / "model", home.old(), fs::copy_options::recursive);
    auto ran = run_process(quorvel_executable(), {}, home.start());
    uncut_ms += std::chrono::duration<double, std::milli>(ran.elapsed).count() / 3;
    if (contents(home.now()) != expected) state.SkipWithError("an uncut start did not move the folder whole");
  }

  std::mt19937 random(2026);
  std::uniform_real_distribution<double> moment(0, uncut_ms);
  int lost = 0, before = 0, copying = 0, checked = 0, after = 0;
  for (auto _ : state) {
    for (int t = 0; t < trials; ++t) {
      SplitHome home;
      fs::copy(model.path() / "model", home.old(), fs::copy_options::recursive);
      fs::permissions(home.old(), fs::perms::owner_all);
      {
        Child start(quorvel_executable(), {}, home.start());
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(moment(random)));
        start.kill();
      }
      // Where the kill found the move.
      fs::path staging = home.now().string() + std::string(paths::staging_suffix);
      if (!fs::exists(home.old())) ++after;
      else if (fs::exists(home.now() / std::string(paths::checked_marker))) ++checked;
      else if (fs::exists(staging)) ++copying;
      else ++before;
      // The next start, uncut.
      (void)run_process(quorvel_executable(), {}, home.start());
      bool whole = contents(home.now()) == expected && !fs::exists(home.old()) && !fs::exists(staging) &&
                   !fs::exists(home.now() / std::string(paths::checked_marker));
      if (!whole) ++lost;
    }
  }
  state.counters["trials"] = trials;
  state.counters["lost"] = lost;
  state.counters["killed_before_copying"] = before;
  state.counters["killed_while_copying"] = copying;
  state.counters["killed_with_a_checked_copy"] = checked;
  state.counters["killed_after_the_move"] = after;
  state.counters["uncut_start_ms"] = uncut_ms;
}
BENCHMARK(BM_DataFolderMove_killed_starts)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvel::testing
