// A 1 GiB file dropped on a new draft in the real window: from the drop to the fake API server's
// last part, in MB/s, beside curl sending the same file to the same fake server in the same run (the
// floor, and the share of it the window reaches), and how much the resident memory of the web
// process and of the application grows while it goes (their peak over what they held before the
// drop, read every few milliseconds). The file is a sparse one on the disk, handed to the page
// through a file input as a dropped file is; the page sends it in parts read one at a time, a few
// on their way at once (staged_s: when the window held all of it). Needs the test display and
// WebKitWebDriver.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr std::uint64_t gib = 1024ull * 1024 * 1024;
constexpr int parts = 21;  // of 50 MiB

// A /proc/<pid>/status field, in kB; 0 when the process or the field is gone.
double status_kb(int pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stod(line.substr(field.size() + 1));
  return 0;
}

std::string command_of(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Every process below root, whatever sandbox helper stands between.
std::vector<int> descendants(int root) {
  std::vector<int> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    int pid = std::stoi(name);
    // A process that ends while it is read reads as gone: it is no longer one to count.
    for (int up = process_stat(pid).parent; up > 1; up = process_stat(up).parent)
      if (up == root) {
        all.push_back(pid);
        break;
      }
  }
  return all;
}

std::string sidebar_row(const std::string& label) {
  return "//nav[@aria-label='Screens']//button[starts-with(normalize-space(.),'" + label + "')]";
}

void BM_a_1_gib_file_dropped_on_a_draft(benchmark::State& state) {
  if (!webdriver_available()) {
    state.SkipWithError("needs a display and WebKitWebDriver");
    return;
  }
  for (auto _ : state) {
    // Room for curl's whole file in one request; nothing kept of any body.
    FakeApi fake(FakeApi::Options{.body_limit = 2 * gib, .kept_body = 0});
    route_status(fake, "o1");
    fake.route("GET", "/v1/orgs/o1/channels", Reply::json(200, R"({"channels":[]})"));
    fake.route("GET", "/v1/orgs/o1/publications", Reply::json(200, R"({"publications":[],"next":null})"));
    fake.route("GET", "/v1/orgs/o1/content-tags", Reply::json(200, R"({"tags":[]})"));
    const std::string asset = R"({"id":"a1","kind":"video","name":"big.mp4","mime":"video/mp4","bytes":1073741824,)"
                              R"("purpose":"content","source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";
    fake.route("POST", "/v1/orgs/o1/assets/uploads", Reply::json(200, R"({"asset":"a1","upload":"u1"})"));
    for (int n = 1; n <= parts; ++n)
      fake.route("PUT", "/v1/orgs/o1/assets/uploads/a1/" + std::to_string(n),
                 Reply::json(200, R"({"part":)" + std::to_string(n) + R"(,"etag":"e"})"));
    fake.route("POST", "/v1/orgs/o1/assets/uploads/a1", Reply::json(200, asset));
    fake.route("GET", "/v1/orgs/o1/assets/a1", Reply::json(200, asset));
    fake.route("PUT", "/floor", Reply::json(200, "{}"));
    TempHome home;
    signed_in_home(home, fake, {.token = "tok-b", .org = "o1"});
    const auto file = home.path() / "big.mp4";
    std::ofstream(file).close();
    std::filesystem::resize_file(file, gib);

    WebDriver page(quorvel_executable(), {}, home.env(), screenshot_folder() / "draft-upload-bench.driver.log");
    page.wait_for("//nav[@aria-label='Sidebar']", 60s);
    page.click(page.wait_for(sidebar_row("Drafts")));
    page.click(page.wait_for("//header//button[normalize-space(.)='New draft']"));
    page.wait_for("//*[@role='textbox' and @aria-label='The post']");
    page.script(R"(const input = document.createElement('input');
      input.type = 'file'; input.id = 'bench-file'; document.body.append(input); return null;)");
    page.type(page.wait_for("//input[@id='bench-file']"), file.string());

    const auto floor_start = std::chrono::steady_clock::now();
    auto floor = run_process("/usr/bin/curl", {"-sS", "-o", "/dev/null", "-T", file.string(), fake.origin() + "/floor"},
                             {.env = home.env(), .limit = 10min});
    const std::chrono::duration<double> floor_took = std::chrono::steady_clock::now() - floor_start;
    if (floor.status != 0) {
      state.SkipWithError(("curl failed: " + floor.err).c_str());
      return;
    }

    double web_before = 0;
    for (int pid : descendants(page.program_pid()))
      if (command_of(pid).starts_with("WebKitWebProces")) web_before = std::max(web_before, status_kb(pid, "VmRSS:"));
    const double app_before = status_kb(page.program_pid(), "VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    page.script(R"(const files = document.getElementById('bench-file').files;
      const target = document.querySelector('[data-view=draft]');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        const event = new Event(type, {bubbles: true, cancelable: true});
        Object.defineProperty(event, 'dataTransfer', {value: {types: ['Files'], files, dropEffect: 'none'}});
        target.dispatchEvent(event);
      }
      return files.length;)");
    double web_peak = 0;
    double app_peak = 0;
    double staged_at = 0;  // when the window held the whole file, so that a slow side shows
    const bool finished = eventually(
        [&] {
          for (int pid : descendants(page.program_pid()))
            if (command_of(pid).starts_with("WebKitWebProces")) web_peak = std::max(web_peak, status_kb(pid, "VmRSS:"));
          app_peak = std::max(app_peak, status_kb(page.program_pid(), "VmRSS:"));
          if (staged_at == 0) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(home.data_folder() / "tmp", ec))
              if (std::filesystem::file_size(entry.path(), ec) == gib)
                staged_at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          }
          return fake.count("POST", "/v1/orgs/o1/assets/uploads/a1") == 1;
        },
        10min, 5ms);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!finished) {
      state.SkipWithError("the upload did not finish");
      return;
    }
    state.SetIterationTime(took.count());
    state.counters["MB_per_s"] = 1024.0 / took.count();
    state.counters["curl_MB_per_s"] = 1024.0 / floor_took.count();
    state.counters["of_curl"] = floor_took.count() / took.count();
    state.counters["staged_s"] = staged_at;
    state.counters["web_growth_mb"] = (web_peak - web_before) / 1024;
    state.counters["app_growth_mb"] = (app_peak - app_before) / 1024;
  }
}

BENCHMARK(BM_a_1_gib_file_dropped_on_a_draft)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvel::testing
