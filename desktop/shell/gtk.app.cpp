#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <future>
#include <mutex>
#include <utility>

#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "base/folder_move.hpp"
#include "base/paths.hpp"
#include "commands/all.hpp"
#include "core/product.hpp"
#include "commands/dispatch.hpp"
#include "integrations/process_path.hpp"
#include "start/protocol_sources.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"
#include "start/setup.hpp"
#include "shell/app.hpp"
#include "shell/autostart.hpp"
#include "shell/context.hpp"
#include "shell/gtk.hpp"
#include "shell/gtk.main_thread.hpp"
#include "shell/gtk.tray.hpp"
#include "shell/gtk.window.hpp"
#include "shell/launcher.hpp"
#include "shell/single_instance.hpp"
#include "shell/window_state.hpp"
#include "storage/logs.hpp"
#include "updates/checker.hpp"
#include "workers/monitor.hpp"

namespace quorvel::shell {

namespace {

using json = nlohmann::ordered_json;
using Paths = std::vector<std::filesystem::path>;
constexpr auto exit_bound = std::chrono::seconds(3);
const std::string setup_failure = "Failed to setup app: ";

// Looked at every start, so that a moved executable or a new build's icons reach the desktop, and
// launch at login names the program that runs now.
void write_launcher() {
  auto home = paths::home();
  auto executable = process_path::running_executable();
  if (!home || !executable) return;
  launcher::remove_left_over(*home);
  autostart::remove_left_over();
  if (auto written = launcher::install(*home, *executable); !written)
    logs::record(logs::Level::warn, "launcher-not-written", written.error().message);
  if (auto refreshed = autostart::refresh(*executable); !refreshed)
    logs::record(logs::Level::warn, "login-item-not-refreshed", refreshed.error().message);
}

void say_failure(const std::string& line) {
  std::string text = line + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// A thread with an 8 MiB stack, the main thread's, for work that was written for the main thread.
class OwnThread {
 public:
  OwnThread() = default;
  OwnThread(const OwnThread&) = delete;
  OwnThread& operator=(const OwnThread&) = delete;
  ~OwnThread() { join(); }

  // False when no thread could be started; run is then not called.
  bool start(std::function<void()> run) {
    run_ = std::move(run);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8u << 20);
    int rc = pthread_create(
        &thread_, &attr,
        [](void* data) -> void* {
          static_cast<OwnThread*>(data)->run_();
          return nullptr;
        },
        this);
    pthread_attr_destroy(&attr);
    started_ = rc == 0;
    return started_;
  }

  void join() {
    if (std::exchange(started_, false)) pthread_join(thread_, nullptr);
  }

 private:
  std::function<void()> run_;
  pthread_t thread_{};
  bool started_ = false;
};

// The context is built on a thread of its own, joined at once.
quorvel::core::Result<AppContext> build_context_on_own_thread() {
  quorvel::core::Result<AppContext> result = quorvel::core::fail("the application's context was not built");
  OwnThread thread;
  if (!thread.start([&result] { result = build_context(); }))
    return quorvel::core::fail("Couldn't start the thread that builds the application's context");
  thread.join();
  return result;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.label.c_str());
    for (const auto& p : f.patterns) gtk_file_filter_add_pattern(filter, case_blind_pattern(p).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// The chooser hands back locations; one without a local path (a remote share, say) is answered with
// the reason rather than dropped, so that the command can tell the member.
std::vector<ChosenPath> chosen_entries(GtkFileChooser* chooser) {
  std::vector<ChosenPath> entries;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* f = files; f; f = f->next) {
    auto* file = static_cast<GFile*>(f->data);
    if (char* path = g_file_get_path(file)) {
      entries.emplace_back(std::filesystem::path(path));
      g_free(path);
    } else {
      entries.emplace_back(quorvel::core::fail(std::string(not_a_path)));
    }
    g_object_unref(file);
  }
  g_slist_free(files);
  return entries;
}

Paths chosen_files(GtkFileChooser* chooser) {
  Paths files;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* n = names; n; n = n->next) {
    files.emplace_back(static_cast<char*>(n->data));
    g_free(n->data);
  }
  g_slist_free(names);
  return files;
}

// The native file chooser, answered through its response signal so the loop keeps running.
template <class T>
struct DialogWait {
  std::shared_ptr<typename runtime::Oneshot<std::optional<T>>::Sender> sender;
  std::function<std::optional<T>(GtkFileChooser*)> read;

  static void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<DialogWait> self(static_cast<DialogWait*>(data));
    std::optional<T> answer;
    if (response == GTK_RESPONSE_ACCEPT) answer = self->read(GTK_FILE_CHOOSER(dialog));
    self->sender->send(std::move(answer));
    g_object_unref(dialog);
  }
};

class GtkApp final : public AppHandle {
 public:
  GtkApp(std::vector<std::string> args, AppContext context, std::filesystem::path data_folder, paths::Moved moved,
         InstanceGuard guard)
      : args_(std::move(args)),
        context_(std::move(context)),
        data_folder_(std::move(data_folder)),
        moved_(moved),
        guard_(std::move(guard)) {}

  // The managed state goes while the runtime it was built on still exists.
  ~GtkApp() override {
    setup_thread_.join();
    if (runtime_) runtime_->stop();
    release_managed();
  }

  int run() {
    main_ = std::make_unique<GtkMainThread>();
    runtime_ = std::make_unique<runtime::Runtime>();
    dispatch_ = std::make_unique<commands::Dispatch>(*this, commands::all_commands());
    state_built_ = std::make_shared<runtime::Gate>(runtime_->executor());
    dispatch_->wait_for_state(state_built_);
    watch_instances();
    end_on_signals();

    WindowOptions options;
    options.window = context_.window;
    options.assets = context_.assets;
    options.executor = runtime_->executor();
    options.main = main_.get();
    options.state_file = data_folder_ / window_state_file;
    options.web_data = data_folder_ / "WebKit";
    options.developer_tools = context_.developer_tools;
    options.automation =
        context_.allows_automation && std::find(args_.begin(), args_.end(), "--automation") != args_.end();
    options.open_outside = [this](const std::string& uri) { (void)open_url(uri); };
    options.dispatch = [this](commands::Call& call) { return dispatch_->invoke_handler(call); };
    options.staged = std::make_shared<uploads::StagedUploads>(data_folder_ / "tmp");
    options.state_built = state_built_;
    options.answering = &runtime::Answering::all();
    options.server_files = [this]() -> std::shared_ptr<protocol::Sources> {
      if (auto registered = state<protocol::Sources>()) return registered;
      std::lock_guard lock(sources_lock_);
      if (!sources_) sources_ = protocol::sources_of(state<AppState>());
      return sources_;
    };
    options.on_facts = [this](bool visible, bool focused) {
      visible_.store(visible);
      focused_.store(focused);
    };
    window_ = std::make_unique<MainWindow>(std::move(options));
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name", G_CALLBACK(&GtkApp::on_theme_changed), this);
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(&GtkApp::on_theme_changed), this);
    window_->load();

    g_idle_add(
        [](gpointer data) -> gboolean {
          static_cast<GtkApp*>(data)->setup();
          return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
    return on_exit();
  }

  // --- AppHandle ---------------------------------------------------------------------------------

  asio::any_io_executor executor() override { return runtime_->executor(); }
  runtime::MainThread& main_thread() override { return *main_; }
  std::string bundle_identifier() override { return context_.identifier; }
  bool has_main_window() override { return true; }

  void show_main_window() override {
    on_main([this] {
      if (window_) window_->show();
    });
  }

  quorvel::core::Result<void> set_main_window_title(std::string_view title) override {
    on_main([this, title = std::string(title)] {
      if (window_) window_->set_title(title);
    });
    return {};
  }

  bool main_window_focused() override { return focused_.load(); }
  bool main_window_visible() override { return visible_.load(); }

  quorvel::core::Result<void> build_tray_icon() override {
    // Built on the main thread, by the start-up step.
    QV_TRY(tray_, Tray::build({.open = [this] { show_main_window(); }, .quit = [this] { quit(); }}));
    return {};
  }

  void quit() override {
    main_->post([] { gtk_main_quit(); });
  }

  void emit(std::string_view event, const json& payload) override {
    on_main([this, event = std::string(event), payload] {
      if (window_) window_->emit(event, payload);
    });
  }

  awaitable<std::optional<std::vector<ChosenPath>>> choose(OpenDialog dialog) override {
    using Entries = std::vector<ChosenPath>;
    auto [tx, rx] = runtime::Oneshot<std::optional<Entries>>::make(co_await asio::this_coro::executor);
    auto sender = std::make_shared<runtime::Oneshot<std::optional<Entries>>::Sender>(std::move(tx));
    main_->post([this, dialog = std::move(dialog), sender] {
      auto action = dialog.folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
      GtkFileChooserNative* native =
          gtk_file_chooser_native_new(dialog.title.c_str(), window_->gtk_window(), action, "_Open", "_Cancel");
      gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), dialog.multiple);
      add_filters(GTK_FILE_CHOOSER(native), dialog.filters);
      auto* wait = new DialogWait<Entries>{sender, [](GtkFileChooser* c) { return std::optional(chosen_entries(c)); }};
      g_signal_connect(native, "response", G_CALLBACK(&DialogWait<Entries>::on_response), wait);
      gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    });
    sender.reset();
    auto answer = co_await rx.receive();
    co_return answer ? std::move(*answer) : std::nullopt;
  }

  awaitable<std::optional<std::filesystem::path>> choose_save_path(SaveDialog dialog) override {
    using Path = std::filesystem::path;
    auto [tx, rx] = runtime::Oneshot<std::optional<Path>>::make(co_await asio::this_coro::executor);
    auto sender = std::make_shared<runtime::Oneshot<std::optional<Path>>::Sender>(std::move(tx));
    main_->post([this, dialog = std::move(dialog), sender] {
      GtkFileChooserNative* native = gtk_file_chooser_native_new(dialog.title.c_str(), window_->gtk_window(),
                                                                 GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
      gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
      if (!dialog.suggested_name.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), dialog.suggested_name.c_str());
      add_filters(GTK_FILE_CHOOSER(native), dialog.filters);
      auto* wait = new DialogWait<Path>{sender, [](GtkFileChooser* c) -> std::optional<Path> {
                                          auto files = chosen_files(c);
                                          if (files.empty()) return std::nullopt;
                                          return files.front();
                                        }};
      g_signal_connect(native, "response", G_CALLBACK(&DialogWait<Path>::on_response), wait);
      gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    });
    sender.reset();
    auto answer = co_await rx.receive();
    co_return answer ? std::move(*answer) : std::nullopt;
  }

  quorvel::core::Result<void> open_url(std::string_view url) override {
    if (!opener_allows(url)) return quorvel::core::fail("Quorvel opens only web, mail and phone links");
    return launch_default(std::string(url));
  }

  quorvel::core::Result<void> open_path(const std::filesystem::path& path) override {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    std::string u = uri ? uri : "";
    g_free(uri);
    g_object_unref(file);
    return launch_default(u);
  }

  void reveal(const std::filesystem::path& path) override {
    // The file manager's ShowItems, else the parent folder; best effort.
    std::string parent = path.parent_path().string();
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    std::string item = uri ? uri : "";
    g_free(uri);
    main_->post([this, item, parent] {
      GError* error = nullptr;
      GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
      if (!bus) {
        g_clear_error(&error);
        (void)open_path(parent);
        return;
      }
      const char* items[] = {item.c_str(), nullptr};
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
          "ShowItems", g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
      if (reply) g_variant_unref(reply);
      else (void)open_path(parent);
      g_clear_error(&error);
      g_object_unref(bus);
    });
  }

  quorvel::core::Result<bool> login_item_enabled() override { return autostart::is_enabled(); }

  quorvel::core::Result<void> set_login_item(bool enabled) override {
    if (!enabled) return autostart::disable();
    QV_TRY(auto exe, process_path::running_executable());
    return autostart::enable(exe);
  }

  quorvel::core::Result<std::filesystem::path> resource_folder() override {
    // The resources the build carries lie beside the executable, as an install lays them out.
    QV_TRY(auto exe, process_path::running_executable());
    return exe.parent_path();
  }

 private:
  template <class F>
  void on_main(F f) {
    if (main_->is_main_thread()) f();
    else main_->post(std::move(f));
  }

  quorvel::core::Result<void> launch_default(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      std::string why = error ? error->message : "no application opens it";
      g_clear_error(&error);
      return quorvel::core::fail("Couldn't open " + uri + ": " + why);
    }
    return {};
  }

  // Runs once, on the main thread, when the loop is ready. The window shows as soon as the data
  // folder and the event log are ready, its page already loading; the long part of the start-up (the
  // database and its migrations, the stores, the workers, the MCP server) runs on a thread of its own
  // meanwhile, so that the main loop stays free to draw, and the page's calls wait for the state.
  void setup() {
    auto begun = quorvel::begin_setup(*this, args_, moved_);
    if (!begun) {
      state_built_->open();
      return fail_setup(begun.error().message);
    }
    if (begun->show_window) {
      window_->show();
      begun->show_window = false;
    }
    auto build = [this, begun = std::move(begun.value())] {
      auto built = quorvel::build_state(*this, begun);
      state_built_->open();
      main_->post([this, built, begun] { finish_setup(built, begun); });
    };
    if (!setup_thread_.start(build)) build();
  }

  // main thread only
  void finish_setup(const quorvel::core::Result<void>& built, const Begun& begun) {
    auto ok = built ? quorvel::finish_setup(*this, begun) : built;
    if (!ok) return fail_setup(ok.error().message);
    // The launcher's entry and icons and the autostart entry, off the main thread.
    asio::post(runtime_->executor(), [] { write_launcher(); });
  }

  // main thread only
  void fail_setup(const std::string& why) {
    say_failure(setup_failure + why);
    exit_code_ = 101;
    gtk_main_quit();
  }

  static void on_theme_changed(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    if (self->tray_) self->tray_->refresh_image();
  }

  void watch_instances() {
    g_unix_fd_add(
        guard_.listen_fd(), G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
          auto* self = static_cast<GtkApp*>(data);
          while (auto start = self->guard_.accept()) PendingStart::watch(*self, std::move(*start));
          return G_SOURCE_CONTINUE;
        },
        this);
  }

  // A later start, read as its bytes arrive so that a slow one never holds up the window, and
  // dropped when it has not finished within the handover's time limit.
  struct PendingStart {
    GtkApp& app;
    Handover handover;
    guint readable = 0;
    guint late = 0;

    static void watch(GtkApp& app, Handover handover) {
      auto* pending = new PendingStart{app, std::move(handover)};
      pending->readable = g_unix_fd_add(pending->handover.fd(), G_IO_IN, &PendingStart::on_readable, pending);
      pending->late = g_timeout_add(static_cast<guint>(handover_time_limit.count()), &PendingStart::on_late, pending);
    }

    static gboolean on_readable(gint, GIOCondition, gpointer data) {
      auto* pending = static_cast<PendingStart*>(data);
      switch (pending->handover.read_available()) {
        case Handover::Step::reading: return G_SOURCE_CONTINUE;
        case Handover::Step::answered: pending->app.show_main_window(); break;
        case Handover::Step::dropped: break;
      }
      g_source_remove(pending->late);
      delete pending;
      return G_SOURCE_REMOVE;
    }

    static gboolean on_late(gpointer data) {
      auto* pending = static_cast<PendingStart*>(data);
      g_source_remove(pending->readable);
      delete pending;
      return G_SOURCE_REMOVE;
    }
  };

  // A logout, a shutdown and `kill` end the run as the tray's Quit does, through on_exit: the
  // monitor's stop, the window state and the tray's folder are not left undone.
  void end_on_signals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      g_unix_signal_add(
          signal,
          [](gpointer data) -> gboolean {
            static_cast<GtkApp*>(data)->quit();
            return G_SOURCE_CONTINUE;
          },
          this);
    }
  }

  int on_exit() {
    // A start-up still building the state finishes first, so that what it built is stopped below.
    setup_thread_.join();
    if (window_) window_->save_state();
    // The monitor gets at most three seconds to close a run in progress on the server.
    if (auto app_state = state<AppState>(); app_state && app_state->monitor) {
      auto done = std::make_shared<std::promise<void>>();
      auto finished = done->get_future();
      runtime::spawn(
          runtime_->executor(),
          [monitor = app_state->monitor, done]() -> awaitable<void> {
            co_await monitor::stop(monitor);
            done->set_value();
          },
          "exit");
      finished.wait_for(exit_bound);
    }
    main_->stop();
    int code = exit_code_;
    if (auto updates = state<updates::Updates>()) {
      // The new version must not find this process holding the guard and hand over to it.
      if (updates::restart_if_asked(*updates, [this] { guard_ = InstanceGuard::released(); })) code = 0;
    }
    tray_.reset();
    runtime_->stop();
    window_.reset();
    return code;
  }

  std::vector<std::string> args_;
  AppContext context_;
  std::filesystem::path data_folder_;
  paths::Moved moved_;
  InstanceGuard guard_;
  std::unique_ptr<GtkMainThread> main_;
  std::unique_ptr<runtime::Runtime> runtime_;
  std::unique_ptr<commands::Dispatch> dispatch_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Tray> tray_;
  std::atomic<bool> visible_{false}, focused_{false};
  std::mutex sources_lock_;
  std::shared_ptr<protocol::Sources> sources_;  // made once the application state exists
  std::shared_ptr<runtime::Gate> state_built_;  // opened when the start-up has built the state, or failed
  OwnThread setup_thread_;
  int exit_code_ = 0;
};

}  // namespace

int run(std::vector<std::string> args) {
  // The single-instance check comes before anything opens the database or the event log, so a second
  // start never touches them.
  auto home = paths::home();
  if (!home) {
    say_failure(home.error().message);
    return 101;
  }
  std::filesystem::path data_folder = paths::data_folder_in(*home);
  // The old folder moves before the guard is looked for: the guard lives at the new place. A second
  // start waits here for a move in progress, then finds the first start's guard.
  auto moved = paths::move_old_data_folder(*home);
  if (!moved) {
    say_failure(setup_failure + moved.error().message);
    return 101;
  }
  // The guard lives in the data folder, so the folder is made first; a folder that cannot be made
  // fails the start as the start-up step would.
  if (auto made = paths::make_data_folder(data_folder); !made) {
    say_failure(setup_failure + made.error().message);
    return 101;
  }
  auto guard = InstanceGuard::claim(data_folder, args);
  if (!guard) {
    say_failure(guard.error().message);
    return 101;
  }
  if (guard->role() == InstanceGuard::Role::handed_over) return 0;

  auto context = build_context_on_own_thread();
  if (!context) {
    say_failure(context.error().message);
    return 101;
  }
  // The application id names the windows for the desktop, which groups them under the launcher's
  // icon (its StartupWMClass): the program's name and its class both, which X11's WM_CLASS carries.
  const std::string id(quorvel::core::product::bundle_identifier);
  g_set_prgname(id.c_str());
  paint_on_processor_without_gpu();
  composite_only_with_gpu();
  // GTK would take every part of the locale from the environment. Numbers keep the C locale's form,
  // so what the app writes (prompts, files, logs, JSON) reads the same whatever the member's locale;
  // the rest (messages, collation, dates) follows the environment as GTK would have set it.
  gtk_disable_setlocale();
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  if (!gtk_init_check(nullptr, nullptr)) {
    say_failure("Couldn't open the display");
    return 101;
  }
  gdk_set_program_class(id.c_str());
  steady_scrollbars_without_compositing();
  gtk_window_set_default_icon_name(id.c_str());
  GtkApp app(std::move(args), std::move(context.value()), std::move(data_folder), *moved,
             std::move(guard.value()));
  return app.run();
}

}  // namespace quorvel::shell
