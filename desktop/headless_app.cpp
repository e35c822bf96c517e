/*
 * Plays the desktop application in memory, with no real window, tray or dialogs. Calls the
 * application would make are recorded in plain fields, and other methods script the results or
 * read the records back. lock_ guards those fields, and accessors return copies, so they can be
 * used from several threads. An error text set through a fail_ method makes the matching calls
 * fail until it is set to empty again. Answers to dialogs are queued ahead and used in order.
 */
#include "headless_app.hpp"

#include <nlohmann/json.hpp>

#include "core/product.hpp"

namespace quorvel {

HeadlessApp::HeadlessApp(unsigned threads)
    : bundle_identifier_(quorvel::core::product::bundle_identifier), runtime_(threads) {}

// Both stop calls return before the managed objects are released.
HeadlessApp::~HeadlessApp() {
  stop();
  release_managed();
}

void HeadlessApp::stop() {
  runtime_.stop();
  main_.stop();
}

std::string HeadlessApp::bundle_identifier() {
  std::lock_guard lock(lock_);
  return bundle_identifier_;
}

// The two flags are independent, as set_window can store any mix, so a window that doesn't exist
// is never reported visible.
bool HeadlessApp::main_window_visible() {
  std::lock_guard lock(lock_);
  return window_.exists && window_.visible;
}

// Counts successful builds only; a scripted failure returns before the counter.
quorvel::core::Result<void> HeadlessApp::build_tray_icon() {
  std::lock_guard lock(lock_);
  if (!tray_error_.empty()) return quorvel::core::fail(tray_error_);
  ++tray_icons_;
  return {};
}

// Records the request and wakes waiters; nothing is stopped here.
void HeadlessApp::quit() {
  std::lock_guard lock(lock_);
  quit_ = true;
  changed_.notify_all();
}

void HeadlessApp::set_bundle_identifier(std::string identifier) {
  std::lock_guard lock(lock_);
  bundle_identifier_ = std::move(identifier);
}

void HeadlessApp::fail_tray_icon(std::string error) {
  std::lock_guard lock(lock_);
  tray_error_ = std::move(error);
}

int HeadlessApp::tray_icons_built() {
  std::lock_guard lock(lock_);
  return tray_icons_;
}

bool HeadlessApp::quit_asked() {
  std::lock_guard lock(lock_);
  return quit_;
}

bool HeadlessApp::has_main_window() {
  std::lock_guard lock(lock_);
  return window_.exists;
}

// Without a window this does nothing, so `shown` counts only the calls that took effect.
void HeadlessApp::show_main_window() {
  std::lock_guard lock(lock_);
  if (!window_.exists) return;
  window_.visible = true;
  window_.minimised = false;
  window_.focused = true;
  ++window_.shown;
  changed_.notify_all();
}

// A scripted failure leaves the previous title in place.
quorvel::core::Result<void> HeadlessApp::set_main_window_title(std::string_view title) {
  std::lock_guard lock(lock_);
  if (!title_error_.empty()) return quorvel::core::fail(title_error_);
  window_.title = std::string(title);
  return {};
}

bool HeadlessApp::main_window_focused() {
  std::lock_guard lock(lock_);
  return window_.exists && window_.focused;
}

// The payload is stored as its JSON text, which is also what wait_for_event returns.
void HeadlessApp::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  std::lock_guard lock(lock_);
  events_.push_back({std::string(event), payload.dump()});
  changed_.notify_all();
}

// Records the dialog and answers at once with the oldest queued answer, never waiting for one. An
// empty queue gives none, the same result as a queued empty answer, so the answer has to be queued
// before the call.
awaitable<std::optional<std::vector<ChosenPath>>> HeadlessApp::choose(OpenDialog dialog) {
  std::optional<std::vector<ChosenPath>> answer;
  {
    std::lock_guard lock(lock_);
    open_dialogs_.push_back(std::move(dialog));
    if (!open_answers_.empty()) {
      answer = std::move(open_answers_.front());
      open_answers_.pop_front();
    }
  }
  co_return answer;
}

awaitable<std::optional<std::filesystem::path>> HeadlessApp::choose_save_path(SaveDialog dialog) {
  std::optional<std::filesystem::path> answer;
  {
    std::lock_guard lock(lock_);
    save_dialogs_.push_back(std::move(dialog));
    if (!save_answers_.empty()) {
      answer = std::move(save_answers_.front());
      save_answers_.pop_front();
    }
  }
  co_return answer;
}

quorvel::core::Result<void> HeadlessApp::open_url(std::string_view url) {
  // The check comes before anything is recorded, so a refused link never appears in opened().
  if (!opener_allows(url)) return quorvel::core::fail("Only web, mail and phone links can be opened.");
  std::lock_guard lock(lock_);
  if (!open_error_.empty()) return quorvel::core::fail(open_error_);
  opened_.emplace_back(url);
  return {};
}

quorvel::core::Result<void> HeadlessApp::open_path(const std::filesystem::path& path) {
  std::lock_guard lock(lock_);
  opened_.push_back(path.string());
  return {};
}

// Records the containing folder, not the file: "/a/b.txt" is listed as "/a".
void HeadlessApp::reveal(const std::filesystem::path& path) {
  std::lock_guard lock(lock_);
  opened_.push_back(path.parent_path().string());
}

// A state that was never set reads as false here; login_item() returns the optional itself and
// keeps the two apart.
quorvel::core::Result<bool> HeadlessApp::login_item_enabled() {
  std::lock_guard lock(lock_);
  if (!login_read_error_.empty()) return quorvel::core::fail(login_read_error_);
  return login_item_.value_or(false);
}

quorvel::core::Result<void> HeadlessApp::set_login_item(bool enabled) {
  std::lock_guard lock(lock_);
  if (!login_change_error_.empty()) return quorvel::core::fail(login_change_error_);
  login_item_ = enabled;
  return {};
}

quorvel::core::Result<std::filesystem::path> HeadlessApp::resource_folder() {
  std::lock_guard lock(lock_);
  if (!resources_) return quorvel::core::fail("the resource folder can't be found");
  return *resources_;
}

HeadlessApp::Window HeadlessApp::window() {
  std::lock_guard lock(lock_);
  return window_;
}

void HeadlessApp::set_window(Window w) {
  std::lock_guard lock(lock_);
  window_ = std::move(w);
}

void HeadlessApp::fail_title(std::string error) {
  std::lock_guard lock(lock_);
  title_error_ = std::move(error);
}

std::vector<HeadlessApp::Event> HeadlessApp::events() {
  std::lock_guard lock(lock_);
  return events_;
}

// The condition is tested before the first wait, so an event emitted earlier is found immediately.
// Events are not consumed: a second wait for the same name returns the first payload again. None
// means the limit passed without such an event.
std::optional<std::string> HeadlessApp::wait_for_event(std::string_view name, std::chrono::milliseconds limit) {
  std::unique_lock lock(lock_);
  std::optional<std::string> found;
  changed_.wait_for(lock, limit, [&] {
    for (const auto& e : events_)
      if (e.name == name) {
        found = e.payload;
        return true;
      }
    return false;
  });
  return found;
}

void HeadlessApp::answer_next_open(std::optional<std::vector<std::filesystem::path>> answer) {
  // An empty answer is queued too and takes its turn, instead of leaving the queue as it was.
  if (!answer) return answer_next_open_entries(std::nullopt);
  answer_next_open_entries(std::vector<ChosenPath>(answer->begin(), answer->end()));
}

void HeadlessApp::answer_next_open_entries(std::optional<std::vector<ChosenPath>> answer) {
  std::lock_guard lock(lock_);
  open_answers_.push_back(std::move(answer));
}

void HeadlessApp::answer_next_save(std::optional<std::filesystem::path> answer) {
  std::lock_guard lock(lock_);
  save_answers_.push_back(std::move(answer));
}

std::vector<OpenDialog> HeadlessApp::open_dialogs() {
  std::lock_guard lock(lock_);
  return open_dialogs_;
}

std::vector<SaveDialog> HeadlessApp::save_dialogs() {
  std::lock_guard lock(lock_);
  return save_dialogs_;
}

void HeadlessApp::fail_opener(std::string error) {
  std::lock_guard lock(lock_);
  open_error_ = std::move(error);
}

std::vector<std::string> HeadlessApp::opened() {
  std::lock_guard lock(lock_);
  return opened_;
}

std::optional<bool> HeadlessApp::login_item() {
  std::lock_guard lock(lock_);
  return login_item_;
}

// Sets the state directly, past any scripted change error; none puts it back to never set.
void HeadlessApp::set_login_item_state(std::optional<bool> state) {
  std::lock_guard lock(lock_);
  login_item_ = state;
}

// Reading and changing fail separately, and each call replaces both texts, so an empty one clears
// that failure.
void HeadlessApp::fail_login_item(std::string read_error, std::string change_error) {
  std::lock_guard lock(lock_);
  login_read_error_ = std::move(read_error);
  login_change_error_ = std::move(change_error);
}

// Passing none makes resource_folder fail.
void HeadlessApp::set_resource_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard lock(lock_);
  resources_ = std::move(folder);
}

}  // namespace quorvel
