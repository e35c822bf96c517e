#pragma once
// The update checker: one `Updates` per run, shared by the commands, the MCP tools and its periodic
// task. It checks at start and then hourly, keeps a downloaded and verified release in memory, and
// installs it when the application is quiet, then asks the shell to end so the new version starts.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/record.hpp"
#include "core/topics.hpp"

#include "storage/logs.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"
#include "updates/restart.hpp"
#include "updates/updater.hpp"

namespace quorvel::updates {

// The update state, as the window and the status show it: one of six kinds, the last three with
// the release's version.
struct UpdateOff {
  friend bool operator==(const UpdateOff&, const UpdateOff&) = default;
  static constexpr auto describe() {
    return quorvel::core::json::record<UpdateOff>("This copy does not update itself: the dev build.");
  }
};
struct UpdateUnknown {
  friend bool operator==(const UpdateUnknown&, const UpdateUnknown&) = default;
  static constexpr auto describe() {
    return quorvel::core::json::record<UpdateUnknown>(
        "Not known yet: not checked since the app started, or the last check failed (offline).");
  }
};
struct UpdateCurrent {
  friend bool operator==(const UpdateCurrent&, const UpdateCurrent&) = default;
  static constexpr auto describe() {
    return quorvel::core::json::record<UpdateCurrent>("This copy is the latest release.");
  }
};
struct UpdateDownloading {
  std::string version;
  friend bool operator==(const UpdateDownloading&, const UpdateDownloading&) = default;
  static constexpr auto describe() {
    return quorvel::core::json::record<UpdateDownloading>(
        "A newer release is out, being downloaded in the background.",
        quorvel::core::json::field<&UpdateDownloading::version>("version", "The release's version."));
  }
};
struct UpdateReady {
  std::string version;
  friend bool operator==(const UpdateReady&, const UpdateReady&) = default;
  static constexpr auto describe() {
    return quorvel::core::json::record<UpdateReady>(
        "Downloaded and its signature checked: it installs itself at the next quiet moment, or now when the "
        "user asks.",
        quorvel::core::json::field<&UpdateReady::version>("version", "The release's version."));
  }
};
struct UpdateInstalling {
  std::string version;
  friend bool operator==(const UpdateInstalling&, const UpdateInstalling&) = default;
  static constexpr auto describe() {
    return quorvel::core::json::record<UpdateInstalling>(
        "Being installed; the app restarts when it is done.",
        quorvel::core::json::field<&UpdateInstalling::version>("version", "The release's version."));
  }
};

struct Update
    : std::variant<UpdateOff, UpdateUnknown, UpdateCurrent, UpdateDownloading, UpdateReady, UpdateInstalling> {
  using variant::variant;
  Update() : variant(UpdateUnknown{}) {}

  // The kinds, in the order of the alternatives.
  enum class State { off, unknown, current, downloading, ready, installing };
  static Update of(State state, std::string version = {});
  State state() const { return static_cast<State>(index()); }
  bool has_version() const { return state() >= State::downloading; }
  // The release's version; empty for the first three kinds.
  std::string version() const;

  static constexpr auto describe() {
    namespace json = quorvel::core::json;
    return json::tagged<Update>("state",
                                "Where updating this copy stands. In JSON, tagged by its state:\n\n```json\n"
                                R"({ "state": "ready", "version": "1.2.0" })"
                                "\n```",
                                json::kind<UpdateOff>("off"), json::kind<UpdateUnknown>("unknown"),
                                json::kind<UpdateCurrent>("current"), json::kind<UpdateDownloading>("downloading"),
                                json::kind<UpdateReady>("ready"), json::kind<UpdateInstalling>("installing"));
  }
};
QV_JSON(UpdateOff);
QV_JSON(UpdateUnknown);
QV_JSON(UpdateCurrent);
QV_JSON(UpdateDownloading);
QV_JSON(UpdateReady);
QV_JSON(UpdateInstalling);
QV_JSON(Update);

std::string_view state_name(Update::State state);
// {"state": "ready", "version": "1.2.0"}; the version only for the last three states.
nlohmann::ordered_json to_json(const Update& update);

// The sentence the page shows for an update error.
std::string error_text(const UpdateError& error);
// The error with its chain of causes, as the event log keeps it.
std::string error_chain(const UpdateError& error);

// The main window as the shell sees it; a fact it cannot read is nothing.
struct WindowFacts {
  std::optional<bool> focused;
  std::optional<bool> visible;
};

// What the checker needs of the shell.
class Shell {
 public:
  virtual ~Shell() = default;
  // The window labelled "main", or nothing when there is none. Asked on the main thread.
  virtual awaitable<std::optional<WindowFacts>> main_window() = 0;
  // Ends the event loop; the exit handling then starts the new version (restart_if_asked).
  virtual void end_for_restart() = 0;
};

// What the quiet test asks of the application state.
class Activity {
 public:
  virtual ~Activity() = default;
  // The monitor's one-run lock is held (tried without waiting and given back at once).
  virtual bool run_in_progress() = 0;
  // The assistant is writing an answer in some chat.
  virtual bool chat_being_answered() = 0;
};

// The long waits, in one place so that tests can shorten them.
struct Timing {
  std::chrono::milliseconds tick{std::chrono::seconds(60)};
  int ticks_per_check = 60;
  // After an installation fails, the periodic task waits 1, 2, 4 … ticks, at most this many, before it
  // tries again, so a release that cannot be installed does not churn the log every minute.
  int max_retry_ticks = 60;
};
Timing& timing();

// Tells the page that a topic changed; the checker announces only Topic::update.
using Announce = std::function<void(quorvel::core::Topic topic)>;
using LogSink = std::function<void(logs::Level, std::string_view event, std::string_view message,
                                   const nlohmann::ordered_json& context)>;

class Updates {
 public:
  // updater is nothing in a copy that does not update itself. process_args are the process's own
  // arguments after the program's name, kept for the restart.
  Updates(asio::any_io_executor executor, std::optional<Updater> updater, std::shared_ptr<Shell> shell,
          Announce announce, std::vector<std::string> process_args, LogSink log = {});

  bool has_updater() const { return updater_.has_value(); }

  // Set once during start-up; until then the application never counts as quiet.
  void set_activity(std::weak_ptr<Activity> activity);

  // The restart an installed update asked for, if any.
  std::optional<Restart> restart() const;

 private:
  friend awaitable<UpdateResult<Update>> check(Updates&);
  friend awaitable<UpdateResult<void>> install(Updates&, bool hidden);
  friend Update pending_version(const Updates&);
  friend void set_state(Updates&, Update);
  friend void log_failure(Updates&, std::string_view, const UpdateError&);
  friend awaitable<void> run(std::shared_ptr<Updates>);
  friend bool is_quiet(Updates&);

  struct Kept {
    Release release;
    std::string bytes;
  };

  asio::any_io_executor executor_;
  std::optional<Updater> updater_;
  std::shared_ptr<Shell> shell_;
  Announce announce_;
  LogSink log_;
  std::vector<std::string> process_args_;

  mutable std::mutex state_lock_;
  Update state_;
  std::mutex kept_lock_;
  std::shared_ptr<Kept> kept_;
  runtime::AsyncMutex check_lock_;
  mutable std::mutex once_lock_;
  std::optional<std::weak_ptr<Activity>> activity_;
  std::optional<Restart> restart_;
};

// One check; answers the resulting state, `off` at once without an updater.
awaitable<UpdateResult<Update>> check(Updates& updates);
// Installs the kept release and asks the shell to restart; hidden: the new process starts without
// showing its window.
awaitable<UpdateResult<void>> install(Updates& updates, bool hidden);
// What the install_update command and tool do: install the kept release, checking first when none is.
awaitable<UpdateResult<void>> install_on_request(Updates& updates);
// The state now.
Update pending_version(const Updates& updates);
// Replaces the state; a change is logged as `update` and announced.
void set_state(Updates& updates, Update next);
// Logs `update-failed` with the step ("the check", "the download", "the installation").
void log_failure(Updates& updates, std::string_view step, const UpdateError& error);
// The quiet test: the activity is known and nothing is running or being answered.
bool is_quiet(Updates& updates);
// The periodic task: a check now, then a tick each minute that installs when quiet, and a check
// after every 60th tick. Lives until the runtime stops.
awaitable<void> run(std::shared_ptr<Updates> updates);

// On the exit of the event loop: when an installed update asked for a restart, runs release (which
// lets go of the single-instance guard and the socket, so the new process does not hand over to
// this one) and starts the new version. Answers whether it started one.
bool restart_if_asked(const Updates& updates, const std::function<void()>& release);

}  // namespace quorvel::updates
