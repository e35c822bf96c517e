/*
 * Answers actor starts, run polls and dataset reads under /v2 as a handler on a FakeApi server. A
 * start looks up the scripted actor and records a run; later polls and item reads find that run
 * again and answer from its actor's script. While a run is unreleased and has no scripted poll
 * answers, its polls wait on a server gate named after the run, which release() opens. Test
 * threads and server threads share State, guarded by its one mutex.
 */
#include "support/fake_apify.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace quorvel::testing {

namespace {

constexpr std::string_view prefix = "/v2";
// Gate names are this plus the run id, so open_polls() can count held long polls by prefix, apart
// from scripted replies held on gates with other names.
const std::string poll_gate = "apify-poll:";

// "a%2Fb" becomes "a/b". A "%" without two characters after it is copied as it stands; the two
// that follow one must be hexadecimal, since std::stoi throws when it finds no digit.
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Reply envelope(unsigned status, const std::string& id, const std::string& word, const std::string& dataset,
               const std::optional<double>& usage) {
  nlohmann::json run{{"id", id}, {"actId", "fake"}, {"status", word}, {"defaultDatasetId", dataset}};
  if (usage) run["usageTotalUsd"] = *usage;
  return Reply::json(status, nlohmann::json{{"data", run}}.dump());
}

// Adds to the reply's own delay instead of replacing it: a reply of 50 ms from an actor of 100 ms
// waits 150 ms.
Reply with_delay(Reply reply, std::chrono::milliseconds delay) {
  reply.delay += delay;
  return reply;
}

}  // namespace

struct FakeApify::State {
  struct Run {
    std::string actor;
    std::string dataset;
    // Counts only the polls answered from the actor's status words, as the index of the next one.
    std::size_t polled = 0;
    bool released = false;
  };

  mutable std::mutex lock;
  std::map<std::string, Actor> actors;
  std::map<std::string, Run> runs;
  std::vector<std::string> order;

  Reply answer(const Recorded& r) {
    std::string path = r.target.substr(0, r.target.find('?'));
    std::string rest = path.substr(prefix.size());
    std::lock_guard g(lock);
    if (r.method == "POST" && rest.starts_with("/acts/") && rest.ends_with("/runs")) {
      std::string actor = decoded(rest.substr(6, rest.size() - 6 - 5));
      // Actors are scripted as "owner/name" but arrive in the path as "owner~name", so the key is
      // rebuilt before the lookup.
      std::ranges::replace(actor, '~', '/');
      auto it = actors.find(actor);
      if (it == actors.end()) return Reply::refusal(404, "no such actor: " + actor);
      const Actor& script = it->second;
      // Numbers run across all actors, and a start with its own run_id still uses one up: if the
      // first start is "x", the next is "run-2".
      std::string n = std::to_string(order.size() + 1);
      std::string id = script.run_id.value_or("run-" + n);
      std::string dataset = script.dataset_id.value_or("dataset-" + n);
      runs[id] = Run{actor, dataset};
      // Recorded before a scripted start reply is considered, so a start that answers an error
      // still appears in started().
      order.push_back(id);
      if (script.start) return with_delay(*script.start, script.delay);
      return with_delay(envelope(201, id, script.start_status, dataset, script.usage_usd), script.delay);
    }
    if (r.method == "GET" && rest.starts_with("/actor-runs/")) {
      auto it = runs.find(decoded(rest.substr(12)));
      if (it == runs.end()) return Reply::refusal(404, "no such run");
      Run& run = it->second;
      // The script is read afresh on each poll, so calling actor() again also changes the answers
      // of runs already started.
      const Actor& script = actors[run.actor];
      if (script.poll) return with_delay(*script.poll, script.delay);
      if (script.polls.empty()) {
        Reply reply = envelope(200, it->first, script.ends_as, run.dataset, script.usage_usd);
        // The status word is fixed here, before the wait: a held poll later goes out with the
        // ends_as that was scripted when it arrived.
        if (!run.released) reply.hold = poll_gate + it->first;
        return with_delay(reply, script.delay);
      }
      // With three words, polls 0, 1 and 2 take them in turn and poll 5 takes min(5, 2) = 2, the
      // last. The empty list has been handled above, so size() - 1 cannot wrap.
      std::string word = script.polls[std::min(run.polled, script.polls.size() - 1)];
      ++run.polled;
      return with_delay(envelope(200, it->first, word, run.dataset, script.usage_usd), script.delay);
    }
    if (r.method == "GET" && rest.starts_with("/datasets/") && rest.ends_with("/items")) {
      std::string dataset = decoded(rest.substr(10, rest.size() - 10 - 6));
      // When runs share a dataset id, the first in string order of run ids decides, and there
      // "run-10" comes before "run-2".
      for (const auto& [id, run] : runs)
        if (run.dataset == dataset) {
          const Actor& script = actors[run.actor];
          if (script.dataset) return with_delay(*script.dataset, script.delay);
          return with_delay(Reply::json(200, script.items.dump()), script.delay);
        }
      return Reply::refusal(404, "no such dataset");
    }
    return Reply::refusal(404, "the fake Apify has no route for " + r.method + " " + r.target);
  }
};

FakeApify::FakeApify() : state_(std::make_shared<State>()) {
  // The handler holds its own reference to the state, so a request still being answered can use it
  // after state_ is gone.
  server_.handle(std::string(prefix) + "/", [state = state_](const Recorded& r) { return state->answer(r); });
}

FakeApify::~FakeApify() {
  // Held polls end so that the server's threads can stop.
  for (const auto& id : started()) server_.release(poll_gate + id);
}

std::string FakeApify::base() const { return server_.origin() + std::string(prefix); }

void FakeApify::actor(const std::string& id, Actor script) {
  std::lock_guard g(state_->lock);
  state_->actors[id] = std::move(script);
}

std::vector<std::string> FakeApify::started() const {
  std::lock_guard g(state_->lock);
  return state_->order;
}

void FakeApify::release(const std::string& run) {
  {
    std::lock_guard g(state_->lock);
    state_->runs[run].released = true;
  }
  // The flag is set first and the gate opened after. A poll that saw the flag unset in between is
  // still let through, because an opened gate holds no later answers.
  server_.release(poll_gate + run);
}

bool FakeApify::release_next() {
  std::string next;
  {
    std::lock_guard g(state_->lock);
    for (const auto& id : state_->order)
      if (!state_->runs[id].released) {
        next = id;
        break;
      }
  }
  if (next.empty()) return false;
  // Called with the mutex given up, since release() locks the same non-recursive mutex.
  release(next);
  return true;
}

std::size_t FakeApify::open_polls() const { return server_.holding(poll_gate); }

bool FakeApify::wait_for_open_polls(std::size_t n, std::chrono::milliseconds limit) const {
  return server_.wait_for_holding(n, poll_gate, limit);
}

std::vector<FakeApify::Request> FakeApify::requests() const {
  std::vector<Request> out;
  for (const auto& r : server_.requests()) {
    auto q = r.target.find('?');
    // Without "?", q is npos and substr(0, q) is the whole target.
    out.push_back(Request{r.method, r.target.substr(0, q), q == std::string::npos ? "" : r.target.substr(q + 1), r.body,
                          r.header("authorization")});
  }
  return out;
}

// Paths keep "/v2" and their encoding, so the prefix must too. "/v2/actor-runs/run-1" also counts
// requests for run-10.
std::size_t FakeApify::count(const std::string& method, const std::string& path_prefix) const {
  auto all = requests();
  return std::ranges::count_if(all, [&](const Request& r) { return r.method == method && r.path.starts_with(path_prefix); });
}

bool FakeApify::wait_for_requests(std::size_t n, std::chrono::milliseconds limit) const {
  return server_.wait_for_requests(n, limit);
}

}  // namespace quorvel::testing
