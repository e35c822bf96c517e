#pragma once
// What every domain's service works with, built once with the application state: the shell, the
// connection to the API server, the database, the announcer, the workers' signals and the other
// long-lived parts of the run. Nothing here is replaced once start-up has finished.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/announce.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "state/run_order.hpp"

namespace quorvel {

class AppHandle;
class Assistant;
class Cloud;
class LiveHub;
class Monitor;
namespace cloud {
struct Scope;
struct AccountScope;
}  // namespace cloud
namespace db {
class Database;
}
namespace differ {
struct Differ;
struct Slot;
}  // namespace differ
namespace knowledge {
class Store;
}
namespace skills {
class Store;
}
namespace updates {
class Updates;
}
namespace writer {
struct Writer;
}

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

namespace state {

// What the application state is built from.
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
  std::string github_origin;  // where repository archives are downloaded from; the build's when empty
  std::string apify_base;     // where company look-ups and research reach Apify; this run's address when empty
};

struct Shared {
  // Signals not given do nothing; the assistant is made here, on the connection and the stores.
  Shared(const asio::any_io_executor& ex, Parts parts);
  ~Shared();
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  // This run's connection, and the scopes of its calls. Each fails with "You're signed out. Sign in
  // again." when the run has no connection, and the scopes also when no session is held.
  quorvel::core::Result<Cloud*> connection() const;
  quorvel::core::Result<cloud::AccountScope> account_scope() const;
  quorvel::core::Result<cloud::Scope> scope_in(std::string org) const;
  // The scope in the organisation this device works in.
  quorvel::core::Result<cloud::Scope> scope() const;

  const asio::any_io_executor executor;  // the shared runtime, for the services' locks and timers
  AppHandle* const app;                  // the shell, for what a command asks of it (dialogs, the opener)
  const std::filesystem::path extension_folder;
  const std::filesystem::path downloads_folder;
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
  const std::string github_origin;
  const std::string apify_base;  // empty: this run's address (the build's, or dev-config.json's)
  // The leads' run order (state/run_order.hpp): its slot and its build lock.
  RunOrderCache run_order;

  // The last step of every write that can change the run order: the slot empties, then `leads` is
  // announced. Neither step fails.
  void leads_changed();
  // After archiving, unarchiving or removing leads: the slot empties, then `leads` and `activities`.
  void leads_and_activities_changed();
  // The change listener's topics of one notice: one naming leads, companies, tags or everything
  // (any code outside activities to update) empties the slot first; then they are announced.
  void on_remote_changes(std::span<const quorvel::core::Topic> topics);
  // The leads with their run order, from the slot while it is served, else built afresh from the
  // leads, the run candidates and the ranked tags, fetched at once; a failure stores nothing. For the
  // run order, it first waits for the answer of the call that built the snapshot (RunOrderUse).
  Task<std::shared_ptr<const RunOrderSnapshot>> run_order_snapshot(RunOrderUse use = RunOrderUse::order);
  // Whether the agent is answering in this chat now: its id is in the assistant's answering set,
  // whose lock is held for the look-up alone.
  bool is_answering(const std::string& chat_id) const;

  // Told when this device signs in, signs out or enters another organisation, after the change:
  // what a service keeps of the last session's data goes then. Listeners live as long as the state.
  void on_session_change(std::function<void()> listener);
  void session_changed();

  std::shared_ptr<LiveHub> live;           // set once by AppState::with_live
  std::shared_ptr<differ::Slot> diff_slot;  // set once by AppState::with_diff_progress

 private:
  std::mutex session_listeners_lock_;
  std::vector<std::function<void()>> session_listeners_;
};

}  // namespace state

}  // namespace quorvel
