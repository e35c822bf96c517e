#pragma once
// A stand-in for Apify's API, version 2, as the application meets it, on the fake API server's
// machinery: each actor is scripted with its start answer, its polls (held open until the test
// releases the run, or answering status words), its dataset items, and any status, body, delay or
// hold in place of each. It logs every request (path, query, body, Authorization) and counts the
// long polls it holds open now.
//
//   FakeApify apify;
//   apify.actor("harvestapi/linkedin-profile-posts", {.items = nlohmann::json::array({post})});
//   // POST {base}/acts/harvestapi~linkedin-profile-posts/runs → run-1, RUNNING
//   // GET {base}/actor-runs/run-1?waitForFinish=60       → held until apify.release("run-1")

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"

namespace quorvel::testing {

class FakeApify {
 public:
  struct Actor {
    // The status the start answers with; a final one ends the run at once.
    std::string start_status = "RUNNING";
    // Polls answer these status words in order, the last repeating. Empty: each poll is held open
    // until the run is released, then answers `ends_as`.
    std::vector<std::string> polls;
    std::string ends_as = "SUCCEEDED";
    // What the run reports as charged; none leaves `usageTotalUsd` out.
    std::optional<double> usage_usd = 0.0;
    // The run's dataset, given to every run of the actor.
    nlohmann::json items = nlohmann::json::array();
    // In place of the usual answers: any status, body, delay or hold (a held start or item read).
    std::optional<Reply> start;
    std::optional<Reply> poll;
    std::optional<Reply> dataset;
    // Before every answer of this actor's runs.
    std::chrono::milliseconds delay{0};
    // The ids of the run the start makes and of its dataset, in place of "run-N" and "dataset-N"
    // (for ids that need encoding).
    std::optional<std::string> run_id;
    std::optional<std::string> dataset_id;
  };

  // One request as the fake read it.
  struct Request {
    std::string method;
    std::string path;   // as sent, still percent-encoded
    std::string query;  // after "?", as sent
    std::string body;
    std::string authorization;
  };

  FakeApify();
  ~FakeApify();
  FakeApify(const FakeApify&) = delete;
  FakeApify& operator=(const FakeApify&) = delete;

  std::string base() const;  // {origin}/v2, as dev-config.json's `apify`
  FakeApi& server() { return server_; }

  // An actor not scripted answers its start with 404.
  void actor(const std::string& id, Actor script);

  // Runs are numbered in the order they were started: "run-1" with the dataset "dataset-1", …
  std::vector<std::string> started() const;
  // The run's held polls answer its end, and so does every later poll of it.
  void release(const std::string& run);
  // Releases the run started first that is not released yet; false when there is none.
  bool release_next();

  // Long polls held open now.
  std::size_t open_polls() const;
  bool wait_for_open_polls(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  std::vector<Request> requests() const;
  std::size_t count(const std::string& method, const std::string& path_prefix) const;
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  struct State;

 private:
  FakeApi server_;
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::testing
