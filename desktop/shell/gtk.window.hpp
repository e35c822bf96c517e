#pragma once
// The main window: a GtkWindow holding the WebKitWebView that shows the page, the page's own scheme
// with its /ipc/ bridge, the "quorvel" scheme for the server's files, and the events to the page.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "integrations/protocol.hpp"
#include "runtime/answering.hpp"
#include "runtime/asio.hpp"
#include "runtime/main_thread.hpp"
#include "shell/assets.hpp"
#include "shell/context.hpp"
#include "shell/page_bridge.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace quorvel::shell {

struct WindowOptions {
  WindowConfig window;                         // label, title, page and sizes
  assets::Table assets;
  Dispatch dispatch;                           // the page's commands
  std::shared_ptr<uploads::StagedUploads> staged;  // the files the page sends in parts; none refuses them
  protocol::SourcesLookup server_files;        // the "quorvel" scheme's sources
  std::shared_ptr<runtime::Gate> state_built;  // the scheme's requests wait for it while the state is built
  asio::any_io_executor executor;              // where the scheme's tasks run
  runtime::MainThread* main = nullptr;         // where their answers are handed back
  std::function<void(const std::string&)> open_outside;  // the opener for links that leave the page
  std::optional<std::filesystem::path> state_file;       // the window-state file; none keeps nothing
  std::optional<std::filesystem::path> web_data;         // the web view's store; none: not kept
  bool developer_tools = false;
  // Lets a WebDriver session drive the view (test runs of development builds only).
  bool automation = false;
  // While the window is hidden, its page's requests wait, in order, while a call counted here is
  // being answered, so that a page nobody sees starts after the answer rather than beside it; up to
  // `hidden_wait` in all, and never once the window is shown. None: they never wait.
  runtime::Answering* answering = nullptr;
  std::chrono::milliseconds hidden_wait{2000};
  // Told whether the window is shown and focused whenever either changes; never once the window is
  // being destroyed, since destroying a shown window hides it.
  std::function<void(bool visible, bool focused)> on_facts;
};

// Before the first web view is made, and before other threads start, since it sets the environment the
// web process inherits: on a machine with no GPU render node among `devices`, the web process paints its
// frames on the processor rather than through a software GL. A choice already in the environment stands.
void paint_on_processor_without_gpu(const std::filesystem::path& devices = "/dev/dri");
// The same, for how the page reaches the window: without a GPU render node the web process draws it
// straight into the window rather than compositing its layers. A choice already in the environment,
// to composite or not, stands.
void composite_only_with_gpu(const std::filesystem::path& devices = "/dev/dri");
// Once GTK is up (main thread): where the page is drawn without compositing, the scrollers show
// steady scrollbars rather than overlay ones that fade in and out. Compositing chosen outside keeps
// them.
void steady_scrollbars_without_compositing();

class MainWindow {
 public:
  // Main thread only, like every member function here unless it says otherwise. The window is
  // created hidden with its kept geometry; load() starts loading the page.
  explicit MainWindow(WindowOptions options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void load();
  // Shows, un-minimises and focuses the window, in that order.
  void show();
  void hide();
  bool visible() const;
  void set_title(std::string_view title);
  // Calls the page's event function with the event's name and payload.
  void emit(std::string_view event, const nlohmann::ordered_json& payload);
  // Writes the window's geometry to the state file now.
  void save_state();
  // The page's requests waiting now (`answering`).
  std::size_t waiting_requests() const;

  const std::string& label() const;
  GtkWindow* gtk_window() const;
  WebKitWebView* web_view() const;
  WebKitWebContext* web_context() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::shell
