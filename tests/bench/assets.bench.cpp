// A 1 GiB upload to the fake API server's program in 21 parts of 50 MiB, from a file on the disk and
// from bytes the page sent, through the assets service's tracked upload with its progress events;
// beside it one plain libcurl PUT of the same bytes, whose time the ratio is taken to. The server
// keeps none of the bodies, so the memory measured is the client's.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "peak_memory.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "transport/curl.hpp"
#include "state/assets.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using Json = nlohmann::ordered_json;

constexpr std::uint64_t gib = 1024ull * 1024 * 1024;

// The order of the members matters, as they are initialised from top to bottom: the origin is read
// from the running program, the connection needs the app, the origin and the home, and the state
// needs the connection. They are destroyed in reverse.
struct Setup {
  HeadlessApp app{4};
  testing::TempHome home;
  // The limit of 2 GiB leaves room for the plain PUT, which sends the whole gibibyte as one body.
  testing::Child fake{QUORVEL_FAKE_API, {"--body-limit", std::to_string(2 * gib), "--keep-bodies", "0"}};
  // The program writes its address as a line on its standard output; this waits up to 20 seconds
  // for it.
  std::string origin = testing::read_line(fake.stdout_fd(), std::chrono::seconds(20));
  std::shared_ptr<Cloud> cloud = testing::connect(app.executor(), origin, home.path(), R"({"token":"t","org":"o1"})");
  std::shared_ptr<AppState> state = [this] {
    AppState::Parts parts;
    parts.app = &app;
    parts.cloud = cloud;
    return std::make_shared<AppState>(app.executor(), std::move(parts));
  }();

  Setup() {
    Json routes = Json::array();
    auto add = [&](const std::string& method, const std::string& path, Json body) {
      routes.push_back({{"method", method}, {"path", path}, {"replies", {{{"status", 200}, {"body", std::move(body)}}}}});
    };
    // The asset id answered here, a1, is the one in the paths of the parts and of the closing
    // call.
    add("POST", "/v1/orgs/o1/assets/uploads", {{"asset", "a1"}, {"upload", "u1"}});
    // Twenty parts of 50 MiB make 1,000 MiB, and part 21 carries the remaining 24.
    for (int n = 1; n <= 21; ++n)
      add("PUT", "/v1/orgs/o1/assets/uploads/a1/" + std::to_string(n), {{"part", n}, {"etag", "e"}});
    add("POST", "/v1/orgs/o1/assets/uploads/a1",
        Json::parse(R"({"id":"a1","kind":"video","name":"big.mp4","mime":"video/mp4","bytes":1073741824,)"
                    R"("purpose":"content","source":"upload","tags":[],"createdBy":"u","createdAt":1,"updatedAt":1})"));
    // A separate client with a log that discards everything, used just to send the routes. It is
    // gone before any upload begins.
    cloud::Client control(app.executor(), origin, [](logs::Level, std::string_view, std::string_view, const Json&) {});
    auto scripted = testing::run_task(
        app.executor(), control.send(cloud::Call(cloud::Method::post, "/_fake/routes").with_body(Json{{"routes", routes}})));
    if (!scripted.ok()) throw std::runtime_error("scripting the fake failed");
  }
  // Closes the program's input, then gives it up to ten seconds to exit while the other members
  // still exist.
  ~Setup() {
    fake.close_stdin();
    fake.wait(std::chrono::seconds(10));
  }

  // Counts over all the events the app holds, so a caller takes the difference between two calls
  // to get those of one upload.
  std::size_t progress_events() {
    std::size_t n = 0;
    for (const auto& e : app.events()) n += e.name == "upload-progress";
    return n;
  }
};

// One upload measured alone for its peak memory and its progress events, then the timed ones.
template <class Once>
void measured(benchmark::State& state, Setup& s, Once once) {
  const std::size_t before = s.progress_events();
  // This run comes before the loop, so its time is not reported. With Iterations(1) the upload
  // happens twice: once for memory and events, once for time.
  const double peak_kb = bench::peak_growth_kb(once);
  const std::size_t events = s.progress_events() - before;
  for (auto _ : state) once();
  state.counters["peak_MiB"] = benchmark::Counter(peak_kb / 1024);
  state.counters["progress_events"] = benchmark::Counter(double(events));
  state.SetBytesProcessed(std::int64_t(state.iterations() * gib));
}

void upload_1gib_from_a_file(benchmark::State& state) {
  Setup s;
  const auto path = s.home.path() / "big.mp4";
  {
    // The inner block closes the stream, so all 1,024 chunks of 1 MiB are written out before an
    // upload opens the file.
    std::ofstream out(path, std::ios::binary);
    std::string chunk(1024 * 1024, 'f');
    for (int i = 0; i < 1024; ++i) out.write(chunk.data(), std::streamsize(chunk.size()));
  }
  auto once = [&] {
    // Made anew for each run because the upload takes it by move. The size given, gib, must match
    // the file written above.
    remote::assets::NewAsset asset{"big.mp4", "video/mp4", std::nullopt, remote::assets::FileBody{path, gib},
                                   core::assets::Purpose::content, core::assets::Source::upload};
    auto& assets = s.state->service<state::Assets>();
    auto outcome = testing::run_task(s.app.executor(), assets.run_upload(std::move(asset), assets.transfers().begin("f")));
    if (!std::holds_alternative<core::assets::Added>(outcome)) state.SkipWithError("the upload failed");
  };
  measured(state, s, once);
}
// Wall-clock time is used because much of the work is done by other threads and by the server's
// process, which this thread's CPU time would miss.
BENCHMARK(upload_1gib_from_a_file)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void upload_1gib_from_the_page(benchmark::State& state) {
  Setup s;
  auto once = [&] {
    // The string is created inside the measured call, so its gibibyte counts towards the peak, and
    // filling it counts towards the time.
    remote::assets::NewAsset asset{"big.mp4", "video/mp4", std::nullopt, std::string(gib, 'p'),
                                   core::assets::Purpose::content, core::assets::Source::upload};
    auto outcome =
        testing::run_task(s.app.executor(), s.state->service<state::Assets>().upload_bytes("p", std::move(asset)));
    if (!std::holds_alternative<core::assets::Added>(outcome)) state.SkipWithError("the upload failed");
  };
  measured(state, s, once);
}
BENCHMARK(upload_1gib_from_the_page)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Returning the full size tells libcurl the data was taken; any other number would make it abort
// the transfer. Without this callback the answer would go to standard output.
std::size_t ignore_body(char*, std::size_t size, std::size_t n, void*) { return size * n; }

void plain_curl_put_1gib(benchmark::State& state) {
  Setup s;
  // Built once before the loop, so unlike the page's upload this one does not time the filling of
  // its bytes.
  const std::string bytes(gib, 'c');
  cloud::curl::global_init();
  for (auto _ : state) {
    CURL* easy = curl_easy_init();
    std::string url = s.origin + "/v1/orgs/o1/assets/uploads/a1/1";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // This changes only the method's name; the body still comes from the POST fields below.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying, so bytes must outlive the transfer. The explicit
    // size stops it from measuring the body with strlen.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bytes.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ignore_body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("curl_easy_perform failed");
    // The header list is not copied either, so it can be freed only once the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * gib));
}
BENCHMARK(plain_curl_put_1gib)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
