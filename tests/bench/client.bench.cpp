// The API client's own cost per call: small GETs against the local fake, through cloud::Client on the
// shared runtime, beside plain libcurl easy calls to the same fake on one reused handle. The ratio of
// the two rates is the client's overhead (sharing table, logging, coroutines, the multi interface).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "transport/client.hpp"
#include "transport/curl.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace {

using namespace quorvel;

std::size_t ignore_body(char*, std::size_t size, std::size_t n, void*) { return size * n; }

void client_small_get(benchmark::State& state) {
  runtime::Runtime rt(2);
  testing::FakeApi fake;
  fake.route("GET", "/v1/me", testing::Reply::json(200, R"({"id":"u1","email":"a@b.c"})"));
  cloud::Client client(rt.executor(), fake.origin(),
                       [](logs::Level, std::string_view, std::string_view, const nlohmann::ordered_json&) {});
  for (auto _ : state) {
    auto out = testing::run_task(rt.executor(), client.send(cloud::Call(cloud::Method::get, "/v1/me", "token")));
    if (!out.ok()) state.SkipWithError(out.error().message.c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(client_small_get)->UseRealTime();

void plain_curl_small_get(benchmark::State& state) {
  testing::FakeApi fake;
  fake.route("GET", "/v1/me", testing::Reply::json(200, R"({"id":"u1","email":"a@b.c"})"));
  cloud::curl::global_init();
  CURL* easy = curl_easy_init();
  std::string url = fake.origin() + "/v1/me";
  curl_slist* headers = curl_slist_append(nullptr, "Authorization: Bearer token");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ignore_body);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  for (auto _ : state) {
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("curl_easy_perform failed");
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plain_curl_small_get)->UseRealTime();

}  // namespace
