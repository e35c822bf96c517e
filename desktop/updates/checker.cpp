/*
 * Finds, downloads and installs new releases, and moves one shared state along as it goes. check
 * asks the updater and, when there is a release, keeps its bytes and sets the state to ready;
 * install takes those bytes, records the restart and ends the event loop, after which
 * restart_if_asked launches it. run drives this by ticks, and install_on_request does so at once.
 * The updater's blocking calls run on their own threads through start_blocking. The state, the
 * kept release and the set-once values each have a mutex, held for short blocks and not across a
 * co_await.
 */
#include "updates/checker.hpp"

#include <algorithm>
#include <exception>
#include <thread>

#include <boost/asio/experimental/concurrent_channel.hpp>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"

namespace quorvel::updates {

namespace {

using State = Update::State;

// Closed when its io_context shuts down, before the context's channels go. An updater's thread that
// ends later (the app quit during a download or an installation) must not touch them: the shutdown
// dropped the waiting task but leaves its channel expecting it, so a send would follow a null waiter.
class Door : public asio::execution_context::service {
 public:
  struct Shared {
    std::mutex lock;
    bool open = true;
  };
  static inline asio::execution_context::id id;
  explicit Door(asio::execution_context& context) : service(context) {}
  const std::shared_ptr<Shared>& state() const { return state_; }

 private:
  // Taking the lock waits for a thread that is just sending; one that comes later finds the door
  // closed and leaves the channel alone.
  void shutdown() override {
    std::lock_guard lock(state_->lock);
    state_->open = false;
  }
  // Shared with the threads, so that one still running can look at the door after this service is
  // destroyed.
  std::shared_ptr<Shared> state_ = std::make_shared<Shared>();
};

using Done = asio::experimental::concurrent_channel<void(error_code)>;

// The thread fills one of the two before it sends, and the waiter reads them after it has
// received.
template <class R>
struct Answer {
  std::optional<R> value;
  std::exception_ptr error;
};

// A blocking call of the updater running on a thread of its own, so no runtime thread waits on the
// network. It is started by a plain call and awaited apart: a callable handed straight to a coroutine
// in a co_await expression is a case GCC 12 gets wrong.
template <class R>
struct Blocking {
  // Owned here only: the thread holds it weakly, so it never destroys it after the context is gone.
  std::shared_ptr<Done> done;
  // Held by the thread as well, which can therefore still write its result when the waiter has
  // been dropped.
  std::shared_ptr<Answer<R>> answer;

  // To be awaited once: a single message is sent, and the value is moved out. What the call threw
  // is thrown again here, in the waiting coroutine.
  awaitable<R> wait() {
    (void)co_await done->async_receive(use_tuple);
    if (answer->error) std::rethrow_exception(answer->error);
    co_return std::move(*answer->value);
  }
};

// The thread is detached and nobody joins it, so f has to own all that it reads.
template <class F>
Blocking<std::invoke_result_t<F>> start_blocking(const asio::any_io_executor& ex, F f) {
  using R = std::invoke_result_t<F>;
  // Room for one message lets the thread send before anyone waits; the answer then lies ready for
  // wait.
  auto done = std::make_shared<Done>(ex, 1);
  // Asked after the channel is made, so that the door's service comes after the channels' one and is
  // shut down before it.
  auto door = asio::use_service<Door>(asio::query(ex, asio::execution::context)).state();
  auto answer = std::make_shared<Answer<R>>();
  std::thread([door, weak = std::weak_ptr<Done>(done), answer, f = std::move(f)]() mutable {
    try {
      answer->value.emplace(f());
    } catch (...) {
      answer->error = std::current_exception();
    }
    // Held over both the test and the send, so that the shutdown cannot fall between them.
    std::lock_guard lock(door->lock);
    if (!door->open) return;
    // The weak pointer gives nothing once the waiting side has gone, and the answer is then
    // dropped.
    if (auto channel = weak.lock()) (void)channel->try_send(error_code{});
  }).detach();
  return {std::move(done), std::move(answer)};
}

UpdateError error_of(UpdateError::Kind kind) { return UpdateError{kind, {}}; }

}  // namespace

QV_JSON_DEFINE(UpdateOff)
QV_JSON_DEFINE(UpdateUnknown)
QV_JSON_DEFINE(UpdateCurrent)
QV_JSON_DEFINE(UpdateDownloading)
QV_JSON_DEFINE(UpdateReady)
QV_JSON_DEFINE(UpdateInstalling)
QV_JSON_DEFINE(Update)

Update Update::of(State state, std::string version) {
  switch (state) {
    case State::off: return UpdateOff{};
    case State::unknown: return UpdateUnknown{};
    case State::current: return UpdateCurrent{};
    case State::downloading: return UpdateDownloading{std::move(version)};
    case State::ready: return UpdateReady{std::move(version)};
    case State::installing: return UpdateInstalling{std::move(version)};
  }
  return UpdateUnknown{};
}

// Empty for the kinds without a version field, which is told at compile time for each kind.
std::string Update::version() const {
  return std::visit(
      [](const auto& kind) -> std::string {
        if constexpr (requires { kind.version; })
          return kind.version;
        else
          return {};
      },
      static_cast<const variant&>(*this));
}

// One changeable object for the whole process. run reads it again at each tick, so a new value
// takes effect without a restart of the loop.
Timing& timing() {
  static Timing t;
  return t;
}

std::string_view state_name(State state) {
  switch (state) {
    case State::off: return "off";
    case State::unknown: return "unknown";
    case State::current: return "current";
    case State::downloading: return "downloading";
    case State::ready: return "ready";
    case State::installing: return "installing";
  }
  return "unknown";
}

nlohmann::ordered_json to_json(const Update& update) { return quorvel::core::json::write(update); }

std::string error_text(const UpdateError& error) {
  switch (error.kind) {
    case UpdateError::Kind::no_updater: return "this development copy does not update itself";
    case UpdateError::Kind::nothing_kept: return "Quorvel is up to date";
    case UpdateError::Kind::installing: return "the update is being installed already";
    case UpdateError::Kind::failed: break;
  }
  return "could not update Quorvel: " + (error.chain.empty() ? std::string("unknown failure") : error.chain.front());
}

// Joins the causes from first to last. "download failed: timeout", "timeout" and "host down" give
// "download failed: timeout: host down", as the second text is already contained in the first. An
// empty part is skipped the same way.
std::string error_chain(const UpdateError& error) {
  if (error.kind != UpdateError::Kind::failed) return error_text(error);
  std::string out;
  for (const auto& part : error.chain) {
    // A cause already told by an earlier text adds nothing.
    if (out.find(part) != std::string::npos) continue;
    if (!out.empty()) out += ": ";
    out += part;
  }
  return out;
}

Updates::Updates(asio::any_io_executor executor, std::optional<Updater> updater, std::shared_ptr<Shell> shell,
                 Announce announce, std::vector<std::string> process_args, LogSink log)
    : executor_(executor),
      updater_(std::move(updater)),
      shell_(std::move(shell)),
      announce_(std::move(announce)),
      log_(log ? std::move(log) : LogSink([](logs::Level l, std::string_view e, std::string_view m,
                                             const nlohmann::ordered_json& c) { logs::record(l, e, m, c); })),
      process_args_(std::move(process_args)),
      check_lock_(executor) {}

// The first activity set stays; later calls change nothing. It is held weakly, so it does not live
// longer through this.
void Updates::set_activity(std::weak_ptr<Activity> activity) {
  std::lock_guard lock(once_lock_);
  if (!activity_) activity_ = std::move(activity);
}

std::optional<Restart> Updates::restart() const {
  std::lock_guard lock(once_lock_);
  return restart_;
}

// A copy taken under the lock: the state may have moved on by the time the caller looks at it.
Update pending_version(const Updates& updates) {
  std::lock_guard lock(updates.state_lock_);
  return updates.state_;
}

void set_state(Updates& updates, Update next) {
  bool changed;
  {
    std::lock_guard lock(updates.state_lock_);
    changed = updates.state_ != next;
    updates.state_ = next;
  }
  // Setting an equal state is silent, so repeated checks that find nothing new neither log nor
  // announce. The lock is already released here, so a listener may call pending_version without a
  // deadlock.
  if (!changed) return;
  updates.log_(logs::Level::info, "update", state_name(next.state()), to_json(next));
  if (updates.announce_) updates.announce_(quorvel::core::Topic::update);
}

void log_failure(Updates& updates, std::string_view step, const UpdateError& error) {
  updates.log_(logs::Level::warn, "update-failed", std::string(step) + ": " + error_chain(error),
               nlohmann::ordered_json::object());
}

awaitable<UpdateResult<Update>> check(Updates& updates) {
  if (!updates.updater_) co_return Update::of(State::off);
  // Checks run one at a time. A caller that waited here reads the state afresh below and, if a
  // version was found meanwhile, returns it without asking or downloading again.
  auto guard = co_await updates.check_lock_.lock();
  if (auto now = pending_version(updates); now.has_version()) co_return now;

  // The blocking calls get their own copy of the updater: a thread must never outlive what it reads.
  auto asking = start_blocking(updates.executor_, [updater = *updates.updater_] { return updater.ask(); });
  auto asked = co_await asking.wait();
  if (!asked) {
    log_failure(updates, "the check", asked.error());
    set_state(updates, Update::of(State::unknown));
    co_return quorvel::core::fail(std::move(asked).error());
  }
  // The answer has three outcomes: an error, handled above, no release, which means the copy is
  // current, and a release to download.
  if (!*asked) {
    set_state(updates, Update::of(State::current));
    co_return Update::of(State::current);
  }
  Release release = std::move(**asked);
  set_state(updates, Update::of(State::downloading, release.version));
  auto downloading =
      start_blocking(updates.executor_, [updater = *updates.updater_, release] { return updater.download(release); });
  auto bytes = co_await downloading.wait();
  if (!bytes) {
    log_failure(updates, "the download", bytes.error());
    set_state(updates, Update::of(State::unknown));
    co_return quorvel::core::fail(std::move(bytes).error());
  }
  // Copied first, because the release is moved into what is kept.
  std::string version = release.version;
  {
    std::lock_guard lock(updates.kept_lock_);
    // Stored before the state says ready, so that whoever acts on that state finds the bytes.
    updates.kept_ = std::make_shared<Updates::Kept>(Updates::Kept{std::move(release), std::move(*bytes)});
  }
  set_state(updates, Update::of(State::ready, version));
  co_return Update::of(State::ready, version);
}

awaitable<UpdateResult<void>> install(Updates& updates, bool hidden) {
  if (!updates.updater_) co_return quorvel::core::fail(error_of(UpdateError::Kind::no_updater));
  std::shared_ptr<Updates::Kept> kept;
  {
    std::lock_guard lock(updates.kept_lock_);
    // Taking the release out under the lock lets one of two simultaneous calls install it; the
    // other finds nothing kept and fails.
    kept = std::exchange(updates.kept_, nullptr);
  }
  if (!kept) co_return quorvel::core::fail(error_of(UpdateError::Kind::nothing_kept));
  set_state(updates, Update::of(State::installing, kept->release.version));

  auto installing = start_blocking(updates.executor_, [updater = *updates.updater_, kept] {
    return updater.install(kept->release, kept->bytes);
  });
  auto installed = co_await installing.wait();
  if (!installed) {
    {
      std::lock_guard lock(updates.kept_lock_);
      // Put back for a later attempt, unless another release has been kept in the meantime.
      if (!updates.kept_) updates.kept_ = kept;
    }
    set_state(updates, Update::of(State::ready, kept->release.version));
    co_return quorvel::core::fail(std::move(installed).error());
  }
  {
    std::lock_guard lock(updates.once_lock_);
    // Recorded before the event loop is told to end, so that restart_if_asked can find it
    // afterwards. The first restart recorded stays.
    if (!updates.restart_) updates.restart_ = Restart{*installed, restart_arguments(updates.process_args_, hidden)};
  }
  if (updates.shell_) updates.shell_->end_for_restart();
  co_return UpdateResult<void>{};
}

awaitable<UpdateResult<void>> install_on_request(Updates& updates) {
  if (!updates.has_updater()) co_return quorvel::core::fail(error_of(UpdateError::Kind::no_updater));
  auto now = pending_version(updates);
  if (now.state() == State::installing) co_return quorvel::core::fail(error_of(UpdateError::Kind::installing));
  // When nothing is ready yet, a check runs first, and the state is read again after it: a check
  // that succeeds may have found no release.
  if (now.state() != State::ready) {
    QV_CO_CHECK(co_await check(updates));
    if (pending_version(updates).state() != State::ready)
      co_return quorvel::core::fail(error_of(UpdateError::Kind::nothing_kept));
  }
  co_return co_await install(updates, false);
}

// Without a known or living activity the answer is no, so nothing installs unattended when it
// cannot be told whether work is going on. The lock is released before the activity is questioned.
bool is_quiet(Updates& updates) {
  std::shared_ptr<Activity> activity;
  {
    std::lock_guard lock(updates.once_lock_);
    if (updates.activity_) activity = updates.activity_->lock();
  }
  return activity && !activity->run_in_progress() && !activity->chat_being_answered();
}

namespace {

// One tick's attempt; answers whether an installation was tried and failed.
awaitable<bool> install_when_quiet(Updates& updates, const std::shared_ptr<Shell>& shell) {
  if (!updates.has_updater() || pending_version(updates).state() != State::ready || !is_quiet(updates)) co_return false;
  std::optional<WindowFacts> window;
  if (shell) window = co_await shell->main_window();
  bool hidden = true;
  if (window) {
    // Unknown focus counts as focused and puts the installation off. Unknown visibility does not
    // count as hidden, since an empty optional does not equal false; without a window, hidden
    // stays true.
    if (window->focused.value_or(true)) co_return false;
    hidden = window->visible == false;
  }
  auto done = co_await install(updates, hidden);
  // Other errors, such as a release already taken by another call, do not count as a failed
  // installation and cause no waiting.
  if (!done && done.error().kind == UpdateError::Kind::failed) {
    log_failure(updates, "the installation", done.error());
    co_return true;
  }
  co_return false;
}

}  // namespace

awaitable<void> run(std::shared_ptr<Updates> updates) {
  (void)co_await check(*updates);
  asio::steady_timer timer(co_await asio::this_coro::executor);
  int ticks_since_check = 0;
  // The waits between failed attempts double up to the limit. If each attempt fails and the limit
  // allows it, attempts fall on ticks 1, 3, 6 and 11, with 1, 2 and 4 ticks let pass between them.
  int retry_wait = 0, retry_after = 1;
  std::string failing_version;
  for (;;) {
    timer.expires_after(timing().tick);
    co_await timer.async_wait(use_awaitable);
    ++ticks_since_check;

    auto now = pending_version(*updates);
    if (now.state() == State::ready && now.version() != failing_version) {
      // A release other than the one that kept failing starts with a clean slate.
      retry_wait = 0;
      retry_after = 1;
      failing_version.clear();
    }
    if (retry_wait > 0) {
      --retry_wait;
    } else if (co_await install_when_quiet(*updates, updates->shell_)) {
      failing_version = now.version();
      retry_wait = retry_after;
      retry_after = std::min(retry_after * 2, timing().max_retry_ticks);
    }

    if (ticks_since_check >= timing().ticks_per_check) {
      (void)co_await check(*updates);
      // Reset after the check has ended, so the next one is counted from there.
      ticks_since_check = 0;
    }
  }
}

// True only when the new process was started; no restart asked for and a failed launch both give
// false. release runs before the launch, so after a failed one it has already taken effect.
bool restart_if_asked(const Updates& updates, const std::function<void()>& release) {
  auto restart = updates.restart();
  if (!restart) return false;
  if (release) release();
  auto started = launch(*restart);
  if (!started) {
    logs::record(logs::Level::error, "update-failed", "the restart: " + started.error().message);
    return false;
  }
  return true;
}

}  // namespace quorvel::updates
