#pragma once
// The application handle without a window: a main thread and a runtime of its own, a main window
// that is only a record, and dialogs that answer what the test scripted. Used by tests and by runs
// of the start-up sequence without a display.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/app_handle.hpp"
#include "runtime/main_thread.hpp"
#include "runtime/runtime.hpp"

namespace quorvel {

class HeadlessApp final : public AppHandle {
 public:
  struct Window {
    bool exists = true;
    bool visible = false;
    bool minimised = false;
    bool focused = false;
    std::string title;
    int shown = 0;  // how many times show_main_window reached it
  };

  struct Event {
    std::string name;
    std::string payload;  // compact JSON
  };

  explicit HeadlessApp(unsigned threads = 2);
  ~HeadlessApp() override;

  asio::any_io_executor executor() override { return runtime_.executor(); }
  runtime::MainThread& main_thread() override { return main_; }

  std::string bundle_identifier() override;
  bool has_main_window() override;
  void show_main_window() override;
  quorvel::core::Result<void> set_main_window_title(std::string_view title) override;
  bool main_window_focused() override;
  bool main_window_visible() override;
  quorvel::core::Result<void> build_tray_icon() override;
  void quit() override;

  void emit(std::string_view event, const nlohmann::ordered_json& payload) override;

  awaitable<std::optional<std::vector<ChosenPath>>> choose(OpenDialog dialog) override;
  awaitable<std::optional<std::filesystem::path>> choose_save_path(SaveDialog dialog) override;

  quorvel::core::Result<void> open_url(std::string_view url) override;
  quorvel::core::Result<void> open_path(const std::filesystem::path& path) override;
  void reveal(const std::filesystem::path& path) override;

  quorvel::core::Result<bool> login_item_enabled() override;
  quorvel::core::Result<void> set_login_item(bool enabled) override;

  quorvel::core::Result<std::filesystem::path> resource_folder() override;

  // What the tests script and read back. All of it may be used from any thread.
  Window window();
  void set_window(Window w);
  void fail_title(std::string error);
  std::vector<Event> events();
  // Waits until an event of that name has been emitted, answering its payload.
  std::optional<std::string> wait_for_event(std::string_view name, std::chrono::milliseconds limit);
  void answer_next_open(std::optional<std::vector<std::filesystem::path>> answer);
  // The same, with entries that may have no local path (their reason scripted instead).
  void answer_next_open_entries(std::optional<std::vector<ChosenPath>> answer);
  void answer_next_save(std::optional<std::filesystem::path> answer);
  std::vector<OpenDialog> open_dialogs();
  std::vector<SaveDialog> save_dialogs();
  std::vector<std::string> opened();  // the links and files handed to the opener, in order
  void fail_opener(std::string error);  // every later link is refused with this text; "" opens again
  std::optional<bool> login_item();   // none until something turned it on or off
  void set_login_item_state(std::optional<bool> state);
  void fail_login_item(std::string read_error, std::string change_error);
  void set_resource_folder(std::optional<std::filesystem::path> folder);
  void set_bundle_identifier(std::string identifier);
  void fail_tray_icon(std::string error);
  int tray_icons_built();
  bool quit_asked();

  runtime::Runtime& runtime() { return runtime_; }
  // Stops the runtime and the main thread; tasks still suspended are dropped.
  void stop();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  Window window_;
  std::string title_error_;
  std::vector<Event> events_;
  std::deque<std::optional<std::vector<ChosenPath>>> open_answers_;
  std::deque<std::optional<std::filesystem::path>> save_answers_;
  std::vector<OpenDialog> open_dialogs_;
  std::vector<SaveDialog> save_dialogs_;
  std::vector<std::string> opened_;
  std::string open_error_;
  std::optional<bool> login_item_;
  std::string login_read_error_, login_change_error_;
  std::optional<std::filesystem::path> resources_;
  std::string bundle_identifier_;
  std::string tray_error_;
  int tray_icons_ = 0;
  bool quit_ = false;
  runtime::HeadlessMainThread main_;
  runtime::Runtime runtime_;
};

}  // namespace quorvel
