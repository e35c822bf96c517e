#pragma once
// The application handle: what the start-up sequence, the commands and the background tasks need of
// the desktop shell. The GTK shell implements it for the real window; HeadlessApp implements it for
// tests and runs without a window. Nothing here includes GTK.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::runtime {
class MainThread;
}

namespace quorvel {

// What a file chooser offers: a title, and name patterns such as "*.md" under a label.
struct FileFilter {
  std::string label;
  std::vector<std::string> patterns;
};

struct OpenDialog {
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool folders = false;  // choose folders instead of files
};

// One entry of an open dialog's answer: its local path, or why it has none (a location such as a
// remote share, which no local path names).
using ChosenPath = quorvel::core::Result<std::filesystem::path>;

// The reason an entry without a local path is given.
inline constexpr std::string_view not_a_path = "URL is not a valid path";

struct SaveDialog {
  std::string title;
  std::string suggested_name;
  std::vector<FileFilter> filters;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The shared multi-threaded runtime every task runs on.
  virtual asio::any_io_executor executor() = 0;
  // The thread that owns the window; GTK is called there only.
  virtual runtime::MainThread& main_thread() = 0;

  // The bundle identifier of the configuration the shell was built with.
  virtual std::string bundle_identifier() = 0;

  // The window labelled "main".
  virtual bool has_main_window() = 0;
  // Shows, un-minimises and focuses the main window, in this order; failures are ignored.
  virtual void show_main_window() = 0;
  virtual quorvel::core::Result<void> set_main_window_title(std::string_view title) = 0;
  virtual bool main_window_focused() = 0;
  virtual bool main_window_visible() = 0;

  // The menu-bar icon with its menu; built once by the start-up sequence.
  virtual quorvel::core::Result<void> build_tray_icon() = 0;

  // Ends the event loop; the exit handling runs as when the member quits.
  virtual void quit() = 0;

  // Emits an event to the page; any thread.
  virtual void emit(std::string_view event, const nlohmann::ordered_json& payload) = 0;

  // Native dialogs. Nothing when the member cancels.
  virtual awaitable<std::optional<std::vector<ChosenPath>>> choose(OpenDialog dialog) = 0;
  virtual awaitable<std::optional<std::filesystem::path>> choose_save_path(SaveDialog dialog) = 0;

  // The opener: links with the schemes http, https, mailto and tel, and files, in the system's
  // default application; reveal shows a file in the file manager (best effort).
  virtual quorvel::core::Result<void> open_url(std::string_view url) = 0;
  virtual quorvel::core::Result<void> open_path(const std::filesystem::path& path) = 0;
  virtual void reveal(const std::filesystem::path& path) = 0;

  // Launch at login, which starts the application with "--hidden".
  virtual quorvel::core::Result<bool> login_item_enabled() = 0;
  virtual quorvel::core::Result<void> set_login_item(bool enabled) = 0;

  // The folder of the resources the build carries (the browser extension among them).
  virtual quorvel::core::Result<std::filesystem::path> resource_folder() = 0;

  // Managed state: one shared object per type, registered once and found by commands and menus.
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(managed_lock_);
    managed_.try_emplace(key_of<T>(), std::move(value));
  }

  template <class T>
  std::shared_ptr<T> state() {
    std::lock_guard lock(managed_lock_);
    auto found = managed_.find(key_of<T>());
    if (found == managed_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

 protected:
  // Drops the managed state. A handle that owns the runtime calls it in its destructor, once the
  // runtime has stopped and before it is destroyed: the state holds channels and timers of the
  // runtime, and this base is destroyed only after the handle's own members.
  void release_managed() {
    std::unordered_map<const void*, std::shared_ptr<void>> dropped;
    {
      std::lock_guard lock(managed_lock_);
      dropped.swap(managed_);
    }
  }

 private:
  // A type's key is the address of a variable of its own, which needs no type information at run time.
  // It is writable so that no merging of equal constants can give two types one address.
  template <class T>
  static const void* key_of() {
    static char key = 0;
    return &key;
  }

  std::mutex managed_lock_;
  std::unordered_map<const void*, std::shared_ptr<void>> managed_;
};

// Only these schemes leave the application for the system's default handler.
bool opener_allows(std::string_view url);

// A file chooser's name pattern that matches ASCII letters in either case ("*.md" as "*.[mM][dD]"),
// since a kind is named by its extension whatever its case (Report.PDF is a PDF).
std::string case_blind_pattern(std::string_view pattern);

}  // namespace quorvel
