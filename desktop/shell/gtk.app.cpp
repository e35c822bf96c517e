#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>

#include "core/product.hpp"
#include "paths.hpp"
#include "runtime/runtime.hpp"
#include "shell/app.hpp"
#include "shell/assets.hpp"
#include "shell/context.hpp"
#include "shell/gtk.hpp"
#include "shell/gtk.main_thread.hpp"
#include "shell/gtk.tray.hpp"
#include "shell/gtk.window.hpp"
#include "shell/single_instance.hpp"
#include "shell/window_state.hpp"

namespace quorvel::shell {

namespace {

constexpr auto exit_bound = std::chrono::seconds(3);

void say_failure(const std::string& line) {
  std::string text = line + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// The context is built on a thread of its own with an 8 MiB stack, joined at once.
quorvel_core::Result<AppContext> build_context_on_own_thread() {
  struct Job {
    quorvel_core::Result<AppContext> result = quorvel_core::fail("the application's context was not built");
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        static_cast<Job*>(data)->result = build_context();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return quorvel_core::fail("Couldn't start the thread that builds the application's context");
  pthread_join(thread, nullptr);
  return std::move(job.result);
}

class App {
 public:
  App(std::vector<std::string> args, AppContext context, std::filesystem::path data_folder, InstanceGuard guard)
      : args_(std::move(args)), context_(std::move(context)), data_folder_(std::move(data_folder)), guard_(std::move(guard)) {}

  int run() {
    main_ = std::make_unique<GtkMainThread>();
    runtime_ = std::make_unique<runtime::Runtime>();
    watch_instances();

    WindowOptions options;
    options.label = context_.window.label;
    options.title = context_.window.title;
    options.width = context_.window.width;
    options.height = context_.window.height;
    options.min_width = context_.window.min_width;
    options.min_height = context_.window.min_height;
    options.assets = context_.assets;
    options.executor = runtime_->executor();
    options.main = main_.get();
    options.state_file = data_folder_ / window_state_file;
    options.web_data = data_folder_ / "WebKit";
    options.developer_tools = context_.developer_tools;
    options.open_outside = [](const std::string& uri) {
      g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
    };
    window_ = std::make_unique<MainWindow>(std::move(options));
    window_->load();

    g_idle_add(
        [](gpointer data) -> gboolean {
          static_cast<App*>(data)->setup();
          return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
    return on_exit();
  }

 private:
  // Runs once when the loop is ready.
  void setup() {
    auto ok = default_setup();
    if (!ok) {
      say_failure("Failed to setup app: " + ok.error().message);
      exit_code_ = 101;
      gtk_main_quit();
    }
  }

  quorvel_core::Result<void> default_setup() {
    std::error_code ec;
    std::filesystem::create_directories(data_folder_, ec);
    std::filesystem::permissions(data_folder_, std::filesystem::perms::owner_all, ec);
    QV_TRY(tray_, Tray::build({.open = [this] { show_main_window(); }, .quit = [this] { quit(0); }}));
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name", G_CALLBACK(&App::on_theme_changed), this);
    window_->set_title(context_.window.title);
    if (std::none_of(args_.begin(), args_.end(), [](const std::string& a) { return a == "--hidden"; })) {
      show_main_window();
    }
    return {};
  }

  static void on_theme_changed(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<App*>(data);
    if (self->tray_) self->tray_->refresh_image();
  }

  void show_main_window() {
    if (window_) window_->show();
  }

  void quit(int code) {
    exit_code_ = code;
    gtk_main_quit();
  }

  void watch_instances() {
    g_unix_fd_add(
        guard_.listen_fd(), G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
          auto* self = static_cast<App*>(data);
          while (self->guard_.accept_one()) self->show_main_window();
          return G_SOURCE_CONTINUE;
        },
        this);
  }

  int on_exit() {
    if (window_) window_->save_state();
    // The monitor gets at most three seconds to close a run in progress on the server.
    if (stop_before_exit_) {
      auto done = std::make_shared<std::promise<void>>();
      auto finished = done->get_future();
      runtime::spawn(
          runtime_->executor(),
          [stop = stop_before_exit_, done]() -> awaitable<void> {
            co_await stop();
            done->set_value();
          },
          "exit");
      finished.wait_for(exit_bound);
    }
    main_->stop();
    tray_.reset();
    runtime_->stop();
    window_.reset();
    return exit_code_;
  }

  std::vector<std::string> args_;
  AppContext context_;
  std::filesystem::path data_folder_;
  InstanceGuard guard_;
  std::unique_ptr<GtkMainThread> main_;
  std::unique_ptr<runtime::Runtime> runtime_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Tray> tray_;
  std::function<awaitable<void>()> stop_before_exit_;
  int exit_code_ = 0;
};

}  // namespace

int run(std::vector<std::string> args) {
  // The single-instance check comes before anything opens the data folder, so a second start never
  // touches the database or the event log.
  auto data_folder = paths::data_folder();
  if (!data_folder) {
    say_failure(data_folder.error().message);
    return 101;
  }
  auto guard = InstanceGuard::claim(*data_folder, args);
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
  if (!gtk_init_check(nullptr, nullptr)) {
    say_failure("Couldn't open the display");
    return 101;
  }
  App app(std::move(args), std::move(context.value()), std::move(data_folder.value()), std::move(guard.value()));
  return app.run();
}

}  // namespace quorvel::shell
