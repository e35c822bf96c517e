#pragma once
// The one state of the window application, built once by the start-up sequence and shared by every
// command, MCP tool, the menu and the background tasks for the whole run. Nothing replaces a field
// once start-up has finished; fields that change during the run sit behind the lock beside them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "state/announce.hpp"
#include "core/result.hpp"
#include "integrations/extension.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel {

class AppHandle;
class Assistant;
class Cloud;
class Backup;
class LiveHub;
class Monitor;
struct RunOrder;
namespace updates {
class Activity;
class Updates;
}  // namespace updates
namespace db {
class Database;
}
namespace knowledge {
class Store;
}
namespace skills {
class Store;
}
namespace writer {
struct Writer;
}
namespace differ {
struct Differ;
struct Slot;
}  // namespace differ
namespace page {
struct KeptPage;
}
namespace cloud {
struct User;
struct AccountChange;
struct Made;
enum class Role : std::uint8_t;
}  // namespace cloud
namespace account {
struct Signed;
struct Session;
struct Invitation;
struct Invited;
}  // namespace account

// A value behind an ordinary lock, held only for a short critical section.
template <class T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard guard(lock_);
    return std::forward<F>(f)(value_);
  }
  T get() {
    std::lock_guard guard(lock_);
    return value_;
  }
  void set(T value) {
    std::lock_guard guard(lock_);
    value_ = std::move(value);
  }

 private:
  std::mutex lock_;
  T value_{};
};

// A list fetched from the server and kept for a while; its asynchronous lock is held while it is
// fetched again, so that concurrent readers fetch it once.
template <class T>
struct Cached {
  explicit Cached(const asio::any_io_executor& ex) : lock(ex) {}
  runtime::AsyncMutex lock;
  std::optional<std::pair<std::shared_ptr<const T>, std::chrono::steady_clock::time_point>> value;  // under lock
};

// How long a cached reference list is used before it is fetched again.
inline constexpr std::chrono::seconds reference_cache_life{60};

// The cache of asset blocks read from the server: a use order and the blocks by key, each with a
// lock of its own.
struct AssetBlock {
  std::mutex lock;
  std::optional<std::string> bytes;
};
struct AssetBlocks {
  std::list<std::string> use_order;  // most recently used first
  std::unordered_map<std::string, std::shared_ptr<AssetBlock>> blocks;
};

// Uploads in progress and the signal that stops each.
struct Uploads {
  std::map<std::string, std::shared_ptr<runtime::Oneshot<bool>::Sender>> cancel;
  std::set<std::string> ids;
};

// The shared callbacks the state hands out; any thread may call them, and none waits for a worker.
using WorkerSignal = std::function<void()>;
using StopSignal = std::function<void(std::span<const std::string> proposal_ids)>;
// Turns launch at login on or off; answers the error text, or nothing.
using LoginItemSwitch = std::function<quorvel::core::Result<void>(bool wanted)>;

// Wakes the writer at once; several calls while it is busy give one more pass.
WorkerSignal wake_writer_signal(std::shared_ptr<writer::Writer> writer);
// Stops the proposal being written when its id is among the given ones; otherwise nothing.
StopSignal stop_writing_signal(std::shared_ptr<writer::Writer> writer);
WorkerSignal wake_differ_signal(std::shared_ptr<differ::Differ> differ);
LoginItemSwitch login_item_switch(AppHandle& app);

class AppState {
 public:
  // What AppState::new is given.
  struct Parts {
    AppHandle* app = nullptr;
    std::filesystem::path extension_folder;
    std::filesystem::path downloads_folder;
    std::string app_version;
    std::shared_ptr<db::Database> database;
    std::shared_ptr<Monitor> monitor;
    std::shared_ptr<knowledge::Store> knowledge_store;
    std::shared_ptr<skills::Store> skills_store;
    Announcer announce;
    WorkerSignal wake_writer;
    StopSignal stop_writing;
    WorkerSignal wake_differ;
    LoginItemSwitch login_item;
    std::shared_ptr<updates::Updates> updates;
    std::shared_ptr<Cloud> cloud;
  };

  // Empty caches, an empty page queue, no uploads, no move yet; the live relay and the diff-progress
  // slot are placeholders until the with_ steps below put them in.
  AppState(const asio::any_io_executor& ex, Parts parts);
  explicit AppState(const asio::any_io_executor& ex);
  ~AppState();

  // What the update checker's quiet test reads: a weak reference that never keeps the state alive.
  static std::weak_ptr<updates::Activity> activity(const std::shared_ptr<AppState>& state);

  static std::unique_ptr<AppState> with_move(std::unique_ptr<AppState> state, std::shared_ptr<Backup> move,
                                             std::shared_ptr<writer::Writer> writer);
  static std::unique_ptr<AppState> with_live(std::unique_ptr<AppState> state, std::shared_ptr<LiveHub> live);
  static std::unique_ptr<AppState> with_diff_progress(std::unique_ptr<AppState> state,
                                                      std::shared_ptr<differ::Slot> slot);

  // After a write that changes leads: the run-order cache empties and `leads` is announced.
  void leads_changed();

  // The account and its organisations (state/account.cpp). Each answers the sentence its command
  // shows, and announces what changed only after success.
  Task<account::Signed> sign_in(std::string email, std::string password);
  Task<void> sign_out();
  Task<cloud::User> update_account(cloud::AccountChange change);
  Task<void> change_password(std::string current, std::string password);
  Task<std::vector<account::Session>> sessions();
  Task<void> end_session(std::string id);
  // Any local image the member can read; made into the account picture and uploaded.
  Task<cloud::User> set_picture(std::filesystem::path path);
  Task<void> set_member_role(std::string org, std::string user, cloud::Role role);
  Task<void> remove_member(std::string org, std::string user);
  Task<cloud::Made> invite(std::string org, std::string email, cloud::Role role);
  Task<std::vector<account::Invitation>> org_invitations(std::string org);
  Task<void> revoke_invitation(std::string org, std::string id);
  Task<account::Invited> look_up_invitation(std::string code);
  Task<account::Signed> accept_invitation(std::string code, std::string password);
  Task<account::Signed> join_org(std::string code);
  Task<account::Signed> create_org(std::string name);
  Task<account::Signed> switch_org(std::string org);
  // Sends the system's time zone to the member's settings; reports nothing in any case.
  awaitable<void> share_time_zone();

  AppHandle* const app;  // the shell, for what a command asks of it (dialogs, the opener)
  const std::filesystem::path extension_folder;
  const std::filesystem::path downloads_folder;
  extension::InstalledVersion extension_version;  // as the extension last reported it, this run
  const std::string app_version;
  const std::shared_ptr<db::Database> database;
  const std::shared_ptr<Monitor> monitor;
  const std::shared_ptr<knowledge::Store> knowledge_store;
  const std::shared_ptr<skills::Store> skills_store;
  const std::shared_ptr<Assistant> assistant;
  const Announcer announce;
  const WorkerSignal wake_writer;
  const StopSignal stop_writing;
  const WorkerSignal wake_differ;
  const LoginItemSwitch login_item;
  const std::shared_ptr<updates::Updates> updates;
  const std::shared_ptr<Cloud> cloud;
  std::shared_ptr<LiveHub> live;           // set once by with_live
  std::shared_ptr<differ::Slot> diff_slot;  // set once by with_diff_progress
  // The latest pages the browser extension sent, oldest first; nothing of them reaches the disk.
  Locked<std::deque<std::shared_ptr<const page::KeptPage>>> kept_pages;
  // The move with the proposal writer's shared object; none only while start-up builds the state.
  std::optional<std::pair<std::shared_ptr<Backup>, std::shared_ptr<writer::Writer>>> data_move;
  Locked<std::shared_ptr<const RunOrder>> run_order;  // empty until first use and after leads change
  runtime::AsyncMutex gate;
  Cached<nlohmann::ordered_json> publications_cache;
  Cached<nlohmann::ordered_json> channels_cache;
  Cached<nlohmann::ordered_json> members_cache;
  Cached<nlohmann::ordered_json> strategy_cache;
  Cached<nlohmann::ordered_json> own_strategy_cache;
  Cached<nlohmann::ordered_json> account_cache;
  Locked<AssetBlocks> asset_blocks;
  Locked<std::set<std::string>> cancelled_uploads;
  Locked<Uploads> uploads;

 private:
  std::unique_ptr<updates::Activity> activity_;
};

}  // namespace quorvel
