#pragma once
// The small client of Apify's API, version 2: start one run of an actor, wait until it ends, read
// the items it stored. It knows nothing of leads or budgets; its callers choose the actor, build the
// input and decide what the items mean. Every failure is an ApifyError whose sentence callers show or
// store as it stands. The token goes out in the Authorization header only, never into a log.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::cloud::http {
class Engine;
}

namespace quorvel::apify {

using Value = nlohmann::ordered_json;

// HarvestAPI's actors that the application runs.
namespace actors {
inline constexpr std::string_view posts = "harvestapi/linkedin-profile-posts";
inline constexpr std::string_view comments = "harvestapi/linkedin-profile-comments";
inline constexpr std::string_view reactions = "harvestapi/linkedin-profile-reactions";
inline constexpr std::string_view profile = "harvestapi/linkedin-profile-scraper";
inline constexpr std::string_view company = "harvestapi/linkedin-company";
}  // namespace actors

// The run time-outs callers make their client with, and the limit of every request: a poll is held
// open by Apify for up to a minute, which this leaves room for.
namespace limits {
inline constexpr std::chrono::seconds monitor_run{300};
inline constexpr std::chrono::seconds research{180};
inline constexpr std::chrono::seconds look_up{180};
inline constexpr std::chrono::seconds request{90};
inline constexpr int poll_hold_seconds = 60;
}  // namespace limits

// One actor run as Apify describes it.
struct ActorRun {
  std::string id;
  std::string status;
  std::string default_dataset_id;
  std::optional<double> usage_total_usd;

  bool operator==(const ActorRun&) const = default;
  static constexpr auto describe() {
    namespace json = quorvel::core::json;
    return json::record<ActorRun>(
        "One actor run as Apify describes it.", json::field<&ActorRun::id>("id"),
        json::field<&ActorRun::status>("status"), json::field<&ActorRun::default_dataset_id>("defaultDatasetId"),
        json::field<&ActorRun::usage_total_usd>("usageTotalUsd",
                                                "What Apify charged for the run so far, in US dollars."));
  }
};
QV_JSON(ActorRun);

// Whether a status word ends a run: "SUCCEEDED", "FAILED", "ABORTED" or "TIMED-OUT", exactly.
bool is_final(std::string_view status);

// The failure of any call.
struct ApifyError {
  enum class Kind : std::uint8_t {
    unreachable,  // no answer, a time-out, or a 2xx body that is not what was asked for
    answered,     // a status outside 2xx
    ended,        // the run ended in a status other than SUCCEEDED
    timed_out,    // the run was still going when the polls ran out
  };
  Kind kind = Kind::unreachable;
  std::uint16_t status = 0;  // answered
  std::string detail;        // unreachable: the HTTP client's description; answered: the body; ended: the status

  // The one sentence shown to the user or stored as the scrape's error.
  std::string sentence() const;
  bool operator==(const ApifyError&) const = default;
};

template <class T>
using Outcome = quorvel::core::Result<T, ApifyError>;

// The client value, owned by its caller for as long as its runs last. Read-only once made: several
// tasks may share one.
class Apify {
 public:
  // base: Apify's API base with its version and no trailing slash ("https://api.apify.com/v2").
  Apify(const asio::any_io_executor& ex, std::string base, std::string token, std::chrono::seconds timeout);
  // Against this run's Apify (the built-in base, or dev-config.json's in a development build).
  Apify(const asio::any_io_executor& ex, std::string token, std::chrono::seconds timeout);
  ~Apify();
  Apify(const Apify&) = delete;
  Apify& operator=(const Apify&) = delete;

  const std::string& base() const { return base_; }
  std::chrono::seconds timeout() const { return timeout_; }
  // How many polls a wait makes at most: the time-out in whole minutes, plus one.
  int polls() const { return static_cast<int>(timeout_.count() / 60) + 1; }

  struct Answer {
    unsigned status = 0;
    std::string body;
  };
  // One request with the bearer token and the request limit; a transport failure is unreachable.
  awaitable<Outcome<Answer>> send(std::string_view method, std::string path_and_query,
                                  std::optional<std::string> body) const;

 private:
  std::string base_;
  std::string token_;
  std::chrono::seconds timeout_;
  std::unique_ptr<cloud::http::Engine> http_;
};

// The address of an actor's runs: "/acts/" and the id with each "/" as "~", then "/runs".
std::string runs_path(std::string_view actor);
// A charge cap as Apify reads it: the shortest decimal that reads back as the same number ("0.05", "1.0").
std::string charge_text(double usd);

// Starts a run; it comes back as Apify has just made it, normally not finished.
awaitable<Outcome<ActorRun>> start_run(const Apify& apify, std::string actor, Value input, std::uint32_t max_items,
                                       std::optional<double> charge_cap);

// Long-polls the run until it ends, at most Apify::polls() times; the final status is not judged here.
awaitable<Outcome<ActorRun>> wait_for_run(const Apify& apify, ActorRun run);

// The items of a dataset, each kept as the JSON value it came as.
awaitable<Outcome<std::vector<Value>>> dataset_items(const Apify& apify, std::string dataset);

struct Finished {
  ActorRun run;
  std::vector<Value> items;
};

// Start, wait, then read the items of a run that SUCCEEDED; any other end is ApifyError::ended.
awaitable<Outcome<Finished>> run_actor(const Apify& apify, std::string actor, Value input, std::uint32_t max_items,
                                       std::optional<double> charge_cap);

}  // namespace quorvel::apify
