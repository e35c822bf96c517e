// The update checker against a local update host, with a real install folder to replace.

#include "updates/checker.hpp"

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/updates.hpp"
#include "runtime/runtime.hpp"
#include "core/json/codec.hpp"
#include "support/golden.hpp"
#include "support/temp_home.hpp"
#include "support/update_host.hpp"
#include "support/wait.hpp"

namespace quorvel::updates {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReleaseKey;
using testing::slurp;
using testing::TempHome;
using testing::UpdateHost;
using State = Update::State;

// One call of the log sink, copied into owned strings, because the string views the sink receives
// need not outlive the call.
struct Entry {
  logs::Level level;
  std::string event;
  std::string message;
  nlohmann::ordered_json context;
};

// Stands in for the shell. The test thread changes the window while the checker's tasks read it on
// the runtime, hence the lock and the atomic counter.
class FakeShell : public Shell {
 public:
  std::mutex lock;
  // Visible but not focused by default: such a window does not hold an installation back and does
  // not make the restart hidden.
  std::optional<WindowFacts> window = WindowFacts{false, true};
  std::atomic<int> ended{0};

  void set_window(std::optional<WindowFacts> w) {
    std::lock_guard g(lock);
    window = w;
  }
  // The coroutine does not suspend while it holds the guard, so the mutex is released on the
  // thread that took it.
  awaitable<std::optional<WindowFacts>> main_window() override {
    std::lock_guard g(lock);
    co_return window;
  }
  // Only counts. The process goes on after an installation, so a test can still read the restart
  // and the log.
  void end_for_restart() override { ++ended; }
};

// Atomics, since a test flips them while the periodic task reads them. Updates keeps only a weak
// pointer to an activity, so the fixture's shared pointer is what keeps this one alive.
class FakeActivity : public Activity {
 public:
  std::atomic<bool> running{false}, answering{false};
  bool run_in_progress() override { return running; }
  bool chat_being_answered() override { return answering; }
};

// The checker passes through its states quickly: a fine step sees each one.
bool eventually(const std::function<bool()>& pred) { return testing::eventually(pred, 20s, 5ms); }

// The log and the announcement counter are declared after the runtime and so destroyed before it,
// although the callbacks made here write to them through `this`. That is why TearDown stops the
// runtime itself instead of leaving it to the destructor.
struct Checker : ::testing::Test {
  TempHome home;
  UpdateHost host;
  ReleaseKey key;
  runtime::Runtime rt{2};
  fs::path folder = home.path() / "opt" / "quorvel";
  std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
  std::shared_ptr<FakeActivity> activity = std::make_shared<FakeActivity>();
  std::mutex log_lock;
  std::vector<Entry> log;
  std::atomic<int> announced{0};
  std::shared_ptr<Updates> updates;
  // Copied before a test body can shorten the waits; timing() hands out one object that the tests
  // in this process share.
  Timing saved_timing = timing();

  void SetUp() override {
    testing::make_install(folder, "2.17.0");
    updates = make(settings());
  }
  void TearDown() override {
    // Stop before restoring: the periodic tasks read timing() and call back into the fixture, and
    // they live until the runtime stops.
    rt.stop();
    timing() = saved_timing;
  }

  // The test host speaks plain http, which the updater refuses unless allow_plain_http is set. The
  // running version matches the one SetUp installs, so 2.18.0 counts as newer and 2.17.0 as
  // current.
  UpdaterSettings settings() {
    UpdaterSettings s;
    s.endpoint = host.url("/latest.json");
    s.public_key = key.public_key();
    s.running_version = "2.17.0";
    s.platform = testing::this_platform();
    s.install_folder = folder;
    s.allow_plain_http = true;
    return s;
  }

  // Builds a checker with no state, kept release or restart of its own, but the log and the
  // counter go on from earlier ones. It takes the shell the fixture holds at this moment, so a
  // test that replaces the shell must do so first. Without settings the copy has no updater.
  // "--flag" stands for the process's own argument, to show that it reaches the new process.
  std::shared_ptr<Updates> make(std::optional<UpdaterSettings> s, std::vector<std::string> args = {"--flag"}) {
    std::optional<Updater> updater;
    if (s) updater.emplace(std::move(*s));
    return std::make_shared<Updates>(
        rt.executor(), std::move(updater), shell, [this](quorvel::core::Topic topic) {
          // Pins the topic's number rather than its name, so a change of that number shows up in
          // the tests that announce.
          EXPECT_EQ(static_cast<int>(topic), 26);
          ++announced;
        },
        std::move(args), [this](logs::Level l, std::string_view e, std::string_view m, const nlohmann::ordered_json& c) {
          // Runs on the thread that logs, often one of the runtime's, while the test thread may be
          // copying the log.
          std::lock_guard g(log_lock);
          log.push_back({l, std::string(e), std::string(m), c});
        });
  }

  // Publishes a release description for version whose package holds package_version and whose
  // signature names signed_version.
  void offer(const std::string& version, std::optional<std::string> package_version = {},
             std::optional<std::string> signed_version = {}, const ReleaseKey* signer = nullptr) {
    // The two optional versions let the parts disagree: offer("2.18.0", "2.16.0", "2.16.0")
    // describes 2.18.0 but serves a 2.16.0 package signed as 2.16.0.
    auto bytes = testing::package_of(package_version.value_or(version));
    host.publish("/q-" + version + ".zip", bytes);
    auto sig = (signer ? *signer : key).sign_release(bytes, signed_version.value_or(version));
    // The description goes out last. A periodic check may run in the middle of an offer, and must
    // not find a version whose package is not there yet.
    host.publish("/latest.json", testing::release_description(version, host.url("/q-" + version + ".zip"), sig));
  }

  // Starts an awaitable on the runtime; the future holds its result.
  template <class T>
  std::future<std::optional<T>> start(awaitable<T> a) {
    // The optional gives co_spawn a result type that can be default constructed whatever T is;
    // callers take it off with `*`. The awaitable is moved into the lambda, which co_spawn keeps
    // alive while the coroutine runs.
    return asio::co_spawn(
        rt.executor(), [a = std::move(a)]() mutable -> awaitable<std::optional<T>> { co_return co_await std::move(a); },
        asio::use_future);
  }
  // Blocks the test thread until the runtime has finished the call, and get() rethrows an
  // exception that escaped it. The checker is passed by reference, so `updates` must not be
  // replaced before the answer is in.
  UpdateResult<Update> check_now() { return *start(check(*updates)).get(); }
  UpdateResult<void> install_now(bool hidden) { return *start(install(*updates, hidden)).get(); }
  UpdateResult<void> install_requested() { return *start(install_on_request(*updates)).get(); }

  // A copy taken under the lock, so callers can walk it while the sink goes on adding entries.
  std::vector<Entry> entries() {
    std::lock_guard g(log_lock);
    return log;
  }
  // The message of an `update` entry is the name of the new state, so this list is the path of
  // states taken, in order and without the starting one.
  std::vector<std::string> update_messages() {
    std::vector<std::string> out;
    for (const auto& e : entries())
      if (e.event == "update") out.push_back(e.message);
    return out;
  }
  std::vector<std::string> failures() {
    std::vector<std::string> out;
    for (const auto& e : entries())
      if (e.event == "update-failed") out.push_back(e.message);
    return out;
  }
  void start_periodic() {
    // Tasks of earlier rows may still be reading it.
    if (timing().tick != 20ms) timing().tick = 20ms;
    // Before the task starts, so that its first ticks can already count as quiet. On an Updates
    // that has an activity this call changes nothing.
    updates->set_activity(activity);
    // The lambda holds its own shared pointer: a test may replace `updates` while the earlier task
    // still runs.
    runtime::spawn(rt.executor(), [u = updates]() { return run(u); }, "updates");
  }
};

TEST(UpdateState, pins_its_schema_and_writes_the_version_only_where_it_belongs) {
  // Compares the whole schema text with the stored one, so a reworded description in the header
  // also fails here until the golden file follows.
  testing::expect_golden("desktop/golden/updates.schemas.json",
                         quorvel::core::json::schema_for<Update>().dump(2) + "\n");
  struct Row {
    Update update;
    const char* json;
  };
  // The first row passes a version to a kind that has none: `of` drops it, so nothing is written
  // and the value read back still compares equal.
  for (const auto& row : std::vector<Row>{{Update::of(State::off, "x"), R"({"state":"off"})"},
                                          {Update{}, R"({"state":"unknown"})"},
                                          {Update::of(State::current), R"({"state":"current"})"},
                                          {Update::of(State::downloading, "2.18.0"), R"({"state":"downloading","version":"2.18.0"})"},
                                          {Update::of(State::ready, "1.2.0"), R"({"state":"ready","version":"1.2.0"})"},
                                          {Update::of(State::installing, "2.18.0"), R"({"state":"installing","version":"2.18.0"})"}}) {
    // Compares text, not values, so the order of the keys counts too: "state" comes before
    // "version".
    EXPECT_EQ(to_json(row.update).dump(), row.json);
    auto back = quorvel::core::json::read<Update>(std::string_view(row.json));
    ASSERT_TRUE(back) << row.json;
    EXPECT_EQ(*back, row.update);
  }
}

TEST_F(Checker, downloads_a_newer_signed_release_and_keeps_it_ready) {
  offer("2.18.0");
  auto r = check_now();
  ASSERT_TRUE(r) << error_chain(r.error());
  EXPECT_EQ(*r, Update::of(State::ready, "2.18.0"));
  // The checker starts as unknown, which is not a change and is not logged; the two changes after
  // it give two entries and two announcements.
  EXPECT_EQ(update_messages(), (std::vector<std::string>{"downloading", "ready"}));
  auto e = entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].level, logs::Level::info);
  EXPECT_EQ(e[1].context.dump(), R"({"state":"ready","version":"2.18.0"})");
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(pending_version(*updates), Update::of(State::ready, "2.18.0"));
  EXPECT_EQ(slurp(folder / "install.json"), "{\"version\": \"2.17.0\"}\n");  // nothing installed by a check

  // Once ready, checks answer the state without asking the host again.
  int asked = host.requests("/latest.json");
  ASSERT_TRUE(check_now());
  EXPECT_EQ(host.requests("/latest.json"), asked);
}

TEST_F(Checker, a_bad_signature_logs_the_failure_and_installs_nothing) {
  ReleaseKey stranger;
  struct Row {
    std::string name;
    std::function<void()> publish;
    std::string cause;
  };
  // Each row breaks one link between description, package and signature, and expects the cause
  // that names that link. The lambdas only run in the loop below, after the checker has been
  // renewed.
  std::vector<Row> rows = {
      {"another key", [&] { offer("2.18.0", {}, {}, &stranger); }, "the release was signed with another key"},
      {"an old package under a newer number", [&] { offer("2.18.0", "2.16.0", "2.16.0"); },
       "it was made for version 2.16.0, not 2.18.0"},
      {"a signature that names no version",
       [&] {
         // Signs by hand instead of through offer, whose signatures name a version: here the
         // signature fits the bytes but its signed text holds only a timestamp and a file name.
         auto bytes = testing::package_of("2.18.0");
         host.publish("/q-2.18.0.zip", bytes);
         host.publish("/latest.json", testing::release_description("2.18.0", host.url("/q-2.18.0.zip"),
                                                                   key.sign(bytes, "timestamp:1\tfile:q.zip")));
       },
       "it names no version"},
      {"altered bytes",
       [&] {
         // offer signs the 2.18.0 bytes, then the package at the same address is replaced, so the
         // signature belongs to bytes that are no longer served.
         offer("2.18.0");
         host.publish("/q-2.18.0.zip", testing::package_of("2.18.1"));
       },
       "the signature does not match the package"},
  };
  for (const auto& row : rows) {
    // A new checker for each row, so each one starts from unknown and no state or release carries
    // over from the row before.
    updates = make(settings());
    {
      std::lock_guard g(log_lock);
      log.clear();
    }
    row.publish();
    auto r = check_now();
    ASSERT_FALSE(r) << row.name;
    EXPECT_EQ(error_text(r.error()), "could not update Quorvel: the release's signature is not valid") << row.name;
    // The signature covers the package, so it can only be judged once the bytes are there: the
    // state reaches downloading first and falls back to unknown.
    EXPECT_EQ(update_messages(), (std::vector<std::string>{"downloading", "unknown"})) << row.name;
    ASSERT_EQ(failures().size(), 1u) << row.name;
    // The log gets the step and the full chain down to the cause, while error_text above stops
    // before the cause.
    EXPECT_EQ(failures()[0], "the download: the release's signature is not valid: " + row.cause) << row.name;
    for (const auto& e : entries()) {
      if (e.event != "update-failed") continue;
      EXPECT_EQ(e.level, logs::Level::warn);
      EXPECT_EQ(e.context, nlohmann::ordered_json::object());
    }
    EXPECT_EQ(pending_version(*updates), Update::of(State::unknown));
    // The rejected package was not kept, so there is nothing to install. The sentence is the one
    // for no kept release, although the last check failed.
    auto refused = install_now(false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(error_text(refused.error()), "Quorvel is up to date");
    EXPECT_EQ(slurp(folder / "install.json"), "{\"version\": \"2.17.0\"}\n") << row.name;
  }
}

TEST_F(Checker, an_older_or_equal_version_is_not_offered) {
  // Version order, not text order: 2.16.3 is older because 16 < 17 decides before the last number
  // is looked at, and 2.17.0-rc.2 is a pre-release, which sorts before 2.17.0 itself.
  for (std::string version : {"2.17.0", "2.16.3", "2.17.0-rc.2"}) {
    offer(version);
    auto r = check_now();
    ASSERT_TRUE(r) << version;
    EXPECT_EQ(*r, Update::of(State::current)) << version;
    // The description alone settles it; the package is not fetched for a version that is not
    // newer.
    EXPECT_EQ(host.requests("/q-" + version + ".zip"), 0) << version;
  }
  // current to current changes nothing, so only the first check wrote to the log.
  EXPECT_EQ(update_messages(), std::vector<std::string>{"current"});
  EXPECT_EQ(announced, 1);
}

TEST_F(Checker, an_unreachable_host_leaves_the_state_unknown) {
  offer("2.18.0");
  ASSERT_TRUE(check_now());
  // The first checker is ready by now and would answer without asking the host, so the failure
  // needs a new one.
  updates = make(settings());
  host.publish("/latest.json", "", 500);
  auto r = check_now();
  ASSERT_FALSE(r);
  EXPECT_EQ(error_text(r.error()), "could not update Quorvel: could not fetch the release description");
  // The status code appears only in the logged chain; the sentence for the page leaves it out.
  EXPECT_EQ(failures(), std::vector<std::string>{"the check: could not fetch the release description: the update host answered 500"});
  EXPECT_EQ(pending_version(*updates), Update::of(State::unknown));
}

TEST_F(Checker, a_release_build_refuses_plain_http) {
  auto s = settings();
  s.allow_plain_http = false;
  updates = make(s);
  offer("2.18.0");
  auto r = check_now();
  ASSERT_FALSE(r);
  EXPECT_TRUE(error_chain(r.error()).find("must use https") != std::string::npos) << error_chain(r.error());
  // The address is refused before anything is sent, so the host sees no request at all.
  EXPECT_EQ(host.requests("/latest.json"), 0);
}

TEST_F(Checker, two_checks_at_once_download_once) {
  offer("2.18.0");
  // Holds back the package's answer, which keeps the first check in its download for as long as
  // the test needs.
  host.hold("/q-2.18.0.zip");
  auto first = start(check(*updates));
  // Without this wait the second check could start first, or the state below could be read before
  // it is downloading.
  ASSERT_TRUE(eventually([&] { return host.requests("/q-2.18.0.zip") == 1; }));
  auto second = start(check(*updates));
  // Reading the state does not wait for the check that is under way.
  EXPECT_EQ(pending_version(*updates), Update::of(State::downloading, "2.18.0"));
  host.let_go("/q-2.18.0.zip");
  auto a = *first.get(), b = *second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, Update::of(State::ready, "2.18.0"));
  EXPECT_EQ(*b, Update::of(State::ready, "2.18.0"));
  // One request for each address covers both checks: the second one took the first one's result
  // instead of starting over.
  EXPECT_EQ(host.requests("/q-2.18.0.zip"), 1);
  EXPECT_EQ(host.requests("/latest.json"), 1);
}

TEST_F(Checker, installing_swaps_the_folder_and_asks_for_a_restart) {
  offer("2.18.0");
  ASSERT_TRUE(check_now());
  auto r = install_now(true);
  ASSERT_TRUE(r) << error_chain(r.error());
  EXPECT_EQ(slurp(folder / "install.json"), "{\"version\": \"2.18.0\"}\n");
  // Success does not move the state on: it stays installing until the new version takes over.
  EXPECT_EQ(pending_version(*updates), Update::of(State::installing, "2.18.0"));
  EXPECT_EQ(shell->ended, 1);
  auto restart = updates->restart();
  ASSERT_TRUE(restart);
  EXPECT_EQ(restart->program, folder / "quorvel");
  // "--hidden" is added after the process's own arguments, which are kept as they were.
  EXPECT_EQ(restart->args, (std::vector<std::string>{"--flag", "--hidden"}));
  EXPECT_EQ(update_messages(), (std::vector<std::string>{"downloading", "ready", "installing"}));
}

TEST_F(Checker, on_exit_lets_go_of_the_guard_then_starts_the_new_version) {
  int released = 0;
  // With no installed update the release callback must not run, or an ordinary exit would go
  // through the restart's steps.
  EXPECT_FALSE(restart_if_asked(*updates, [&] { ++released; }));
  EXPECT_EQ(released, 0);

  offer("2.18.0");
  ASSERT_TRUE(check_now());
  ASSERT_TRUE(install_now(true));
  // The installed program leaves this file beside the install folder, holding its version and
  // arguments, so it shows both that the new version ran and how it was started.
  fs::path started = folder.parent_path() / "started";
  EXPECT_TRUE(restart_if_asked(*updates, [&] {
    ++released;
    // Looks from inside the callback, the last moment at which the new process must not have run
    // yet.
    EXPECT_FALSE(fs::exists(started)) << "the new version started before the guard was let go";
  }));
  EXPECT_EQ(released, 1);
  // The new version is a separate process, so its file may appear only after restart_if_asked has
  // returned.
  ASSERT_TRUE(eventually([&] { return fs::exists(started); }));
  EXPECT_EQ(slurp(started), "2.18.0 --flag --hidden\n");
}

TEST_F(Checker, a_failed_installation_keeps_the_release_ready) {
  offer("2.18.0");
  ASSERT_TRUE(check_now());
  fs::remove_all(folder);  // nothing to replace
  auto r = install_now(false);
  ASSERT_FALSE(r);
  EXPECT_TRUE(error_text(r.error()).starts_with("could not update Quorvel: could not install the release"));
  EXPECT_EQ(pending_version(*updates), Update::of(State::ready, "2.18.0"));
  EXPECT_EQ(shell->ended, 0);
  EXPECT_FALSE(updates->restart());
  testing::make_install(folder, "2.17.0");
  // No check in between: this succeeds only because the failed attempt gave the kept release back.
  ASSERT_TRUE(install_now(false));  // the release was put back
  EXPECT_EQ(updates->restart()->args, std::vector<std::string>{"--flag"});
}

TEST_F(Checker, an_installation_that_outlives_its_runtime_ends_quietly) {
  // The installation's thread is held at the staged step until the runtime that awaits it is gone,
  // as when the app quits during an installation.
  struct Hold {
    std::promise<void> reached, go;
  };
  auto hold = std::make_shared<Hold>();
  // A shared future, because the hook must be copyable and each copy has to be able to wait for
  // the same signal.
  std::shared_future<void> go = hold->go.get_future().share();
  auto s = settings();
  // Every copy of the updater holds the hook, and so the hold: once it is free, the thread is done.
  s.step_hook = [hold, go, once = std::make_shared<std::once_flag>()](package::Step step) {
    if (step != package::Step::staged) return;
    // A promise can be set only once and a second set_value throws. The flag sits behind a shared
    // pointer, as a once_flag cannot be copied along with the hook.
    std::call_once(*once, [&] { hold->reached.set_value(); });
    go.wait();
  };
  std::weak_ptr<Hold> watch = hold;
  auto reached = hold->reached.get_future();
  // From here on only the hook's copies own the Hold, so `watch` tells whether any are left. Both
  // futures were taken out before this, while it was still reachable.
  hold.reset();
  offer("2.18.0");
  {
    // A runtime of its own, so that it can be destroyed in the middle of the test while the
    // fixture's lives on. This checker's callbacks do not touch the fixture.
    runtime::Runtime own{2};
    auto u = std::make_shared<Updates>(
        own.executor(), Updater(std::move(s)), shell, Announce{}, std::vector<std::string>{},
        [](logs::Level, std::string_view, std::string_view, const nlohmann::ordered_json&) {});
    auto checked = asio::co_spawn(
        own.executor(), [u]() -> awaitable<bool> { co_return static_cast<bool>(co_await check(*u)); },
        asio::use_future);
    ASSERT_TRUE(checked.get());
    // Detached, since the runtime goes away before this coroutine can finish and there will be no
    // result to wait for.
    asio::co_spawn(own.executor(), [u]() -> awaitable<void> { (void)co_await install(*u, true); }, asio::detached);
    ASSERT_EQ(reached.wait_for(20s), std::future_status::ready);
    own.stop();
  }  // the runtime is destroyed here, its pending tasks and the Updates with it
  // The runtime and the Updates are gone, so a pointer that still locks shows that the
  // installation's thread is alive and holds the hook.
  hold = watch.lock();
  ASSERT_TRUE(hold);
  hold->go.set_value();
  // The test's own reference has to go too, or `watch` could not expire.
  hold.reset();
  ASSERT_TRUE(eventually([&] { return watch.expired(); }));
  // The package work may finish, but nobody is left to ask the shell for a restart.
  EXPECT_EQ(shell->ended, 0);
}

TEST_F(Checker, install_on_request_checks_first_and_says_why_it_cannot) {
  offer("2.17.0");
  auto nothing = install_requested();
  ASSERT_FALSE(nothing);
  EXPECT_EQ(error_text(nothing.error()), "Quorvel is up to date");
  EXPECT_EQ(pending_version(*updates), Update::of(State::current));

  offer("2.18.0");
  // The same checker, last known as current: one call checks, downloads and installs.
  auto done = install_requested();
  ASSERT_TRUE(done) << error_chain(done.error());
  EXPECT_EQ(slurp(folder / "install.json"), "{\"version\": \"2.18.0\"}\n");
  EXPECT_EQ(updates->restart()->args, std::vector<std::string>{"--flag"});

  auto again = install_requested();
  ASSERT_FALSE(again);
  // Not "up to date", although the release has been used up: the installing state has its own
  // answer.
  EXPECT_EQ(error_text(again.error()), "the update is being installed already");
}

TEST_F(Checker, a_copy_without_an_updater_answers_off_and_never_changes) {
  updates = make(std::nullopt);
  auto r = check_now();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Update::of(State::off));
  EXPECT_EQ(to_json(*r).dump(), R"({"state":"off"})");
  auto i = install_requested();
  ASSERT_FALSE(i);
  EXPECT_EQ(error_text(i.error()), "this development copy does not update itself");
  // The check answers off, but the stored state is untouched, which is why nothing is logged or
  // announced.
  EXPECT_EQ(pending_version(*updates), Update::of(State::unknown));
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(host.requests("/latest.json"), 0);
}

TEST_F(Checker, the_quiet_rule_defers_the_installation) {
  offer("2.18.0");
  // All three obstacles are in place before the task starts, then are lifted one by one so that
  // each gets its turn alone.
  activity->running = true;
  activity->answering = true;
  shell->set_window(WindowFacts{true, true});
  start_periodic();
  ASSERT_TRUE(eventually([&] { return pending_version(*updates).state() == State::ready; }));

  // Each of the three alone keeps the release waiting for a good many ticks.
  auto waits = [&] {
    // With ticks of 20 ms, 300 ms is about 15 chances to install.
    std::this_thread::sleep_for(300ms);
    return pending_version(*updates).state() == State::ready && shell->ended == 0;
  };
  EXPECT_TRUE(waits());
  activity->running = false;
  EXPECT_TRUE(waits()) << "a chat being answered";
  activity->answering = false;
  EXPECT_TRUE(waits()) << "the main window focused";
  // A focus that cannot be read counts as focused, so the installation waits.
  shell->set_window(WindowFacts{std::nullopt, true});
  EXPECT_TRUE(waits()) << "the focus cannot be read";
  // The run starts before the focus is given up. The other way round would leave a moment with no
  // obstacle, and a tick falling there would install.
  activity->running = true;
  shell->set_window(WindowFacts{false, true});
  EXPECT_TRUE(waits()) << "a monitor run";
  activity->running = false;

  ASSERT_TRUE(eventually([&] { return shell->ended == 1; }));
  EXPECT_EQ(slurp(folder / "install.json"), "{\"version\": \"2.18.0\"}\n");
  EXPECT_EQ(updates->restart()->args, std::vector<std::string>{"--flag"});  // visible, not focused
}

TEST_F(Checker, restarts_hidden_when_the_window_is_hidden_or_missing) {
  struct Row {
    std::string name;
    std::optional<WindowFacts> window;
    std::vector<std::string> args;
  };
  // Hidden only when the window is known to be invisible or is missing; a visibility that cannot
  // be read restarts with the window showing. In none of the rows is the window focused, which
  // would block the installation.
  std::vector<Row> rows = {
      {"hidden", WindowFacts{false, false}, {"--flag", "--hidden"}},
      {"no main window", std::nullopt, {"--flag", "--hidden"}},
      {"visibility unknown", WindowFacts{false, std::nullopt}, {"--flag"}},
  };
  for (const auto& row : rows) {
    // The row before has put 2.18.0 in this folder, so it is set back to the old version.
    fs::remove_all(folder);
    testing::make_install(folder, "2.17.0");
    // A new shell starts counting from zero, and it must be in place before `make`, which hands it
    // to the checker.
    shell = std::make_shared<FakeShell>();
    shell->set_window(row.window);
    updates = make(settings());
    offer("2.18.0");
    start_periodic();
    ASSERT_TRUE(eventually([&] { return shell->ended == 1; })) << row.name;
    EXPECT_EQ(updates->restart()->args, row.args) << row.name;
  }
}

TEST_F(Checker, never_quiet_until_the_activity_is_known_or_after_it_is_gone) {
  offer("2.18.0");
  ASSERT_TRUE(check_now());
  // A release is ready and the fakes are idle, but no activity has been set, and that alone means
  // not quiet.
  EXPECT_FALSE(is_quiet(*updates));
  auto gone = std::make_shared<FakeActivity>();
  updates->set_activity(gone);
  updates->set_activity(activity);  // set once: the second is ignored
  EXPECT_TRUE(is_quiet(*updates));
  gone.reset();
  // `activity` is still alive and idle, so a false here also proves that the second set_activity
  // did not take over.
  EXPECT_FALSE(is_quiet(*updates));
}

TEST_F(Checker, a_release_that_keeps_failing_to_install_is_retried_less_and_less) {
  offer("2.18.0");
  // A low cap, so that the waits level off well within the time the test sleeps.
  timing().max_retry_ticks = 8;
  shell->set_window(WindowFacts{false, true});
  // Ready and the folder gone before the periodic task starts: it installs at its first quiet tick,
  // and must not find the folder still there nor have it removed under a running installation.
  auto r = check_now();
  ASSERT_TRUE(r) << error_chain(r.error());
  ASSERT_EQ(*r, Update::of(State::ready, "2.18.0"));
  fs::remove_all(folder);
  start_periodic();
  // 40 ticks: with waits of 1, 2, 4, 8, 8 … ticks between attempts that is about 8 attempts, against
  // 40 without the back-off.
  std::this_thread::sleep_for(40 * 20ms);
  // Each attempt moves the state from ready to installing and back on failure, so the "installing"
  // entries count the attempts.
  auto attempts = std::ranges::count(update_messages(), std::string("installing"));
  EXPECT_GE(attempts, 1);
  // With a first attempt on tick 1 the next ones fall on ticks 2, 4, 8, 16, 24, 32 and 40, eight
  // in all; 12 leaves room for timing yet stays far below one attempt per tick.
  EXPECT_LE(attempts, 12);
  auto failed = failures();
  ASSERT_FALSE(failed.empty());
  EXPECT_TRUE(failed[0].starts_with("the installation: could not install the release")) << failed[0];
  EXPECT_EQ(shell->ended, 0);
}

TEST_F(Checker, the_periodic_task_checks_again_after_its_ticks) {
  offer("2.16.0");
  // A check every 3 ticks of 20 ms, about 60 ms apart.
  timing().ticks_per_check = 3;
  start_periodic();
  // One request comes from the check at the start, so three need at least two that the ticks
  // brought about.
  ASSERT_TRUE(eventually([&] { return host.requests("/latest.json") >= 3; }));
  EXPECT_EQ(pending_version(*updates), Update::of(State::current));
  // Published while the task runs: a checker that is current must go on asking, then download and
  // install without further help.
  offer("2.18.0");
  ASSERT_TRUE(eventually([&] { return shell->ended == 1; }));  // not focused, nothing running
}

TEST_F(Checker, the_commands_answer_json_or_the_sentence) {
  offer("2.16.0");
  auto checked = *start(commands::check_for_update(*updates)).get();
  ASSERT_TRUE(checked);
  EXPECT_EQ(to_json(*checked).dump(), R"({"state":"current"})");
  auto refused = *start(commands::install_update(*updates)).get();
  ASSERT_FALSE(refused);
  // The command's error carries the same sentence as error_text, without the chain of causes.
  EXPECT_EQ(refused.error().message, "Quorvel is up to date");

  offer("2.18.0");
  updates = make(settings());
  checked = *start(commands::check_for_update(*updates)).get();
  ASSERT_TRUE(checked);
  EXPECT_EQ(to_json(*checked).dump(), R"({"state":"ready","version":"2.18.0"})");
  auto installed = *start(commands::install_update(*updates)).get();
  ASSERT_TRUE(installed);
  // Nothing to answer: the page receives null.
  static_assert(std::is_same_v<decltype(installed), quorvel::core::Result<void>>);

  host.publish("/latest.json", "", 404);
  // The last checker is already installing, so only a new one will ask the host and meet the 404.
  updates = make(settings());
  checked = *start(commands::check_for_update(*updates)).get();
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message, "could not update Quorvel: could not fetch the release description");
}

}  // namespace
}  // namespace quorvel::updates
