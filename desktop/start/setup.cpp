#include "start/setup.hpp"

#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>

#include <nlohmann/json.hpp>

#include "agent/run_groups.hpp"
#include "base/app_handle.hpp"
#include "app_state.hpp"
#include "transport/changes.hpp"
#include "modes/chrome.hpp"
#include "integrations/claude_desktop.hpp"
#include "transport/cloud.hpp"
#include "config.hpp"
#include "core/product.hpp"
#include "move/move.hpp"
#include "storage/db.hpp"
#include "base/dev_config.hpp"
#include "workers/differ.hpp"
#include "headless_app.hpp"
#include "knowledge/store.hpp"
#include "transport/live.hpp"
#include "integrations/login_item.hpp"
#include "storage/leftovers.hpp"
#include "storage/logs.hpp"
#include "mcp/server.hpp"
#include "workers/monitor.hpp"
#include "base/paths.hpp"
#include "transport/client.hpp"
#include "runtime/main_thread.hpp"
#include "runtime/runtime.hpp"
#include "workers/scheduler.hpp"
#include "transport/session_file.hpp"
#include "skills/store.hpp"
#include "state/account.hpp"
#include "updates/checker.hpp"
#include "workers/writer.hpp"

namespace quorvel {

namespace {

namespace fs = std::filesystem;
using quorvel::core::Result;
using quorvel::core::fail;
namespace product = quorvel::core::product;

// Starts the report of the system's time zone and lets it run on: with a usable name and an
// organisation-scoped session it sends {"timeZone": name} as a change of the member's settings; the
// answer, or the error, is dropped.
void report_time_zone(std::shared_ptr<AppState> state) {
  if (!state->cloud) return;
  auto ex = state->cloud->client().executor();
  runtime::spawn(
      ex, [state]() -> awaitable<void> { co_await state->service<state::Account>().share_time_zone(); }, "time-zone");
}

// The emitter that turns live events into window events of the shell.
live::Emitter window_emitter(AppHandle& app) {
  return [&app](const live::LiveEvent& event) { app.emit(live::event_name(event), live::event_payload(event)); };
}

// The command that starts the development build with its own configuration.
constexpr std::string_view dev_command = "scripts/run";

std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A UUID in any of its standard text forms: hyphenated, 32 digits, braced, or as a URN.
std::optional<std::string> read_uuid(std::string_view text) {
  if (text.starts_with("urn:uuid:")) text.remove_prefix(9);
  else if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  std::string digits;
  if (text.size() == 36) {
    for (std::size_t i = 0; i < 36; ++i) {
      bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      if (dash != (text[i] == '-')) return std::nullopt;
      if (!dash) digits.push_back(text[i]);
    }
  } else if (text.size() == 32) {
    digits = std::string(text);
  } else {
    return std::nullopt;
  }
  if (!std::ranges::all_of(digits, is_hex)) return std::nullopt;
  return digits;
}

std::string trim(std::string_view s) {
  const char* space = " \t\n\r\f\v";
  auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(space);
  return std::string(s.substr(first, last - first + 1));
}

// What the update checker asks of the window.
class UpdateShell final : public updates::Shell {
 public:
  explicit UpdateShell(AppHandle& app) : app_(app) {}

  awaitable<std::optional<updates::WindowFacts>> main_window() override {
    auto facts = co_await runtime::on_main(app_.main_thread(), [app = &app_]() -> std::optional<updates::WindowFacts> {
      if (!app->has_main_window()) return std::nullopt;
      return updates::WindowFacts{app->main_window_focused(), app->main_window_visible()};
    });
    co_return facts ? *facts : std::nullopt;
  }

  void end_for_restart() override { app_.quit(); }

 private:
  AppHandle& app_;
};

}  // namespace

void log_folder_warning(std::string_view event, std::string_view message, const fs::path& folder) {
  logs::record(logs::Level::warn, event, message, nlohmann::ordered_json{{"folder", folder.string()}});
}

void remove_browser_folder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) log_folder_warning("browser-folder-not-removed", ec.message(), folder);
}

void clear_old_browser_data(AppHandle& app, const fs::path& data_folder) {
  auto folder = data_folder / "browser";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  auto store = read_text(folder / "store");
  if (!store) return remove_browser_folder(folder);
  auto uuid = read_uuid(trim(*store));
  if (!uuid || std::ranges::all_of(*uuid, [](char c) { return c == '0'; })) return remove_browser_folder(folder);
  // The web view here cannot remove an earlier version's data store by its identifier, so the
  // folder stays, to be tried again at the next start.
  log_folder_warning("browser-store-not-removed",
                     app.main_thread().is_main_thread() ? "macOS 14 or later needed" : "not on the main thread", folder);
}

void record_move(paths::Moved moved, const fs::path& home) {
  const auto old = paths::old_data_folder_in(home).string(), now = paths::data_folder_in(home).string();
  switch (moved) {
    case paths::Moved::nothing: return;
    case paths::Moved::renamed:
    case paths::Moved::copied:
    case paths::Moved::finished:
      logs::record(logs::Level::info, "data-folder-moved", "moved the data folder to its Linux place",
                   nlohmann::ordered_json{{"from", old}, {"to", now}, {"how", std::string(paths::moved_name(moved))}});
      return;
    case paths::Moved::old_kept:
      logs::record(logs::Level::warn, "old-data-folder-not-removed",
                   "moved the data folder to its Linux place; its old copy could not be removed yet",
                   nlohmann::ordered_json{{"folder", old}});
      paths::drop_checked_marker(home);
      return;
    case paths::Moved::both_present:
      logs::record(logs::Level::warn, "old-data-folder-left",
                   "both data folders exist: the Linux one is used, the old one left as it is",
                   nlohmann::ordered_json{{"folder", old}});
      return;
  }
}

Result<Begun> begin_setup(AppHandle& app, std::span<const std::string> args, std::optional<paths::Moved> moved) {
  // 1. This build runs with its own configuration.
  if (auto identifier = app.bundle_identifier(); identifier != product::bundle_identifier) {
    return fail("this " + std::string(product::name) + " build runs with the config of " + identifier +
                "; start it with `" + std::string(dev_command) + "`");
  }

  // 2. The data folder, moved first from where earlier versions kept it.
  QV_TRY(auto home, paths::home());
  if (!moved) {
    QV_TRY(moved, paths::move_old_data_folder(home));
  }
  auto folder = paths::data_folder_in(home);
  QV_CHECK(paths::make_data_folder(folder));

  // 3, 4. The event log, before anything records to it; then the start and the move.
  logs::init(folder);
  logs::record(logs::Level::info, "started", std::string(product::name) + " " + std::string(product::version),
               nlohmann::ordered_json{{"os", "linux"}, {"arch", config::arch}});
  record_move(*moved, home);

  // 5. What an earlier version's in-app browser left.
  clear_old_browser_data(app, folder);

  // What a killed run left: the engine runs' groups, then below its temporary files and folders.
  int ended = agent::run_groups::end_left_over(folder / agent::run_groups::marker_name);
  if (ended > 0) {
    logs::record(logs::Level::warn, "engine-runs-ended", "ended the AI engine runs a killed run left",
                 nlohmann::ordered_json{{"groups", ended}});
  }
  agent::run_groups::keep_in(folder / agent::run_groups::marker_name);
  (void)leftovers::remove_left_over(paths::temp_folder(), leftovers::tray_folder);

  bool hidden = std::ranges::any_of(args, [](const std::string& a) { return a == "--hidden"; });
  return Begun{.home = home, .folder = folder, .args = {args.begin(), args.end()}, .show_window = !hidden};
}

Result<void> build_state(AppHandle& app, const Begun& begun) {
  auto ex = app.executor();
  Announcer announce(app);
  const auto& home = begun.home;
  const auto& folder = begun.folder;
  std::span<const std::string> args = begun.args;

  // 6. The local database, migrated before any store, worker or command uses it.
  auto opened = db::open(folder / "quorvel.db");
  if (!opened) return fail(opened.error().message);
  std::shared_ptr<db::Database> database = std::move(opened).value();

  // 7. The live hub, which hands the server's live messages to the page.
  auto live = std::make_shared<LiveHub>(ex, window_emitter(app));

  // 8, 9. The knowledge and skills stores.
  QV_TRY(auto knowledge, knowledge::Store::open(ex, folder / "knowledge", database));
  (void)leftovers::remove_left_over(folder / "knowledge" / "files", leftovers::part_file);
  QV_TRY(auto skills, skills::Store::open(ex, folder / "skills", folder / "scratch"));

  // 10, 11. The API client and the connection with the saved session.
  auto client = std::make_shared<cloud::Client>(ex, dev_config::addresses().api);
  auto cloud = Cloud::create(client, std::make_unique<cloud::SessionFile>(folder));

  // 12. The move marker, written back at once.
  QV_TRY(auto data_move, Move::open(folder, database, cloud->moving_flag(),
                                       [announce] { announce({quorvel::core::Topic::everything}); }));

  // 13. A missing marker means the local data may not belong to the saved session's member.
  if (data_move->marker_missing()) {
    QV_CHECK(cloud->forget_session());
  }

  // The connection and its flags are final from here on: the workers below may start at once.

  // 14. The proposal writer.
  auto writer = std::make_shared<writer::Writer>(ex, cloud, knowledge, skills, announce);
  writer::start(ex, writer);

  // 15. The monitor, which wakes the writer.
  auto monitor = std::make_shared<Monitor>(ex, folder / "run", cloud, announce, writer);
  app.manage(monitor);

  // 16. The diff worker.
  auto diff_slot = std::make_shared<differ::Slot>();
  auto differ = std::make_shared<differ::Differ>(ex, folder / "diffs", cloud, announce, app, diff_slot);
  differ::start(ex, differ);

  // 17. Launch at login, from the local setting; the login item's own failures are logged, not the start's.
  auto launch = db::read_launch_at_login(*database);
  if (!launch) return fail(launch.error().message);
  if (auto applied = login_item::apply(app, *launch); !applied)
    logs::record(logs::Level::warn, "login-item-not-applied", applied.error().message);

  // 18. The extension the build carries, and where it is copied for the member.
  QV_TRY(auto resources, app.resource_folder());
  auto extension_folder = resources / "extension";
  auto downloads_folder = paths::downloads_folder_in(home);

  // 19. The update checker.
  std::optional<updates::Updater> updater;
  if (auto settings = updates::settings_for_this_build(dev_config::addresses())) updater.emplace(std::move(*settings));
  std::vector<std::string> process_args(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  auto checker = std::make_shared<updates::Updates>(
      ex, std::move(updater), std::make_shared<UpdateShell>(app),
      [announce](quorvel::core::Topic topic) { announce({topic}); }, std::move(process_args));
  runtime::spawn(ex, [checker]() -> awaitable<void> { co_await updates::run(checker); }, "updates");

  // 20. The scheduler.
  scheduler::start(ex, cloud, monitor);

  // 21. The application state, complete before anything can reach it.
  auto built = std::make_unique<AppState>(ex, AppState::Parts{
                                                  .app = &app,
                                                  .extension_folder = extension_folder,
                                                  .downloads_folder = downloads_folder,
                                                  .app_version = std::string(product::version),
                                                  .database = database,
                                                  .monitor = monitor,
                                                  .knowledge_store = knowledge,
                                                  .skills_store = skills,
                                                  .announce = announce,
                                                  .wake_writer = wake_writer_signal(writer),
                                                  .stop_writing = stop_writing_signal(writer),
                                                  .wake_differ = wake_differ_signal(differ),
                                                  .login_item = login_item_switch(app),
                                                  .updates = checker,
                                                  .cloud = cloud,
                                                  .github_origin = dev_config::addresses().github,
                                              });
  built = AppState::with_move(std::move(built), data_move, writer);
  built = AppState::with_live(std::move(built), live);
  built = AppState::with_diff_progress(std::move(built), diff_slot);
  std::shared_ptr<AppState> state = std::move(built);

  // 22. The update checker reads the state's activity without keeping it alive.
  checker->set_activity(AppState::activity(state));
  app.manage(checker);

  // 23 to 25. The MCP server, the change listener and the time-zone report.
  mcp::start(ex, state);
  // The listener runs for the whole process and holds the state weakly: a notice that comes after
  // the state is gone is only announced.
  auto on_changes = [weak = std::weak_ptr<AppState>(state), announce](std::span<const quorvel::core::Topic> topics) {
    if (auto held = weak.lock()) return held->on_remote_changes(topics);
    announce(topics);
  };
  cloud::changes::start(ex, cloud, live, on_changes);
  report_time_zone(state);

  // 26, 27. Registrations with Claude Desktop and Chrome; best effort.
  if (auto refreshed = claude_desktop::refresh_entry(); !refreshed)
    logs::record(logs::Level::warn, "claude-desktop-not-refreshed", refreshed.error().message);
  (void)chrome::write_host_manifest();

  // 28. Commands and the menu find the state from here on.
  app.manage(state);
  return {};
}

Result<void> finish_setup(AppHandle& app, const Begun& begun) {
  // 29 to 31. The menu-bar icon, the window's title, and the window itself last.
  QV_CHECK(app.build_tray_icon());
  if (app.has_main_window()) {
    QV_CHECK(app.set_main_window_title(product::name));
  }
  if (begun.show_window) app.show_main_window();
  return {};
}

Result<void> setup(AppHandle& app, std::span<const std::string> args, std::optional<paths::Moved> moved) {
  QV_TRY(auto begun, begin_setup(app, args, moved));
  QV_CHECK(build_state(app, begun));
  return finish_setup(app, begun);
}

Result<void> run_setup(HeadlessApp& app, std::vector<std::string> args) {
  auto done = std::make_shared<std::promise<Result<void>>>();
  auto result = done->get_future();
  app.main_thread().post([&app, args = std::move(args), done] {
    try {
      done->set_value(setup(app, args));
    } catch (const std::exception& e) {
      done->set_value(fail(std::string(e.what())));
    }
  });
  return result.get();
}

}  // namespace quorvel
