#include "app_state.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app_handle.hpp"
#include "agent/assistant.hpp"
#include "workers/differ.hpp"
#include "integrations/login_item.hpp"
#include "workers/monitor.hpp"
#include "updates/checker.hpp"
#include "workers/writer.hpp"

namespace quorvel {

WorkerSignal wake_writer_signal(std::shared_ptr<writer::Writer> writer) {
  return [writer] { writer->wake.notify(); };
}

StopSignal stop_writing_signal(std::shared_ptr<writer::Writer> writer) {
  return [writer](std::span<const std::string> ids) {
    bool stop = false;
    {
      std::lock_guard guard(writer->lock);
      stop = writer->writing && std::ranges::find(ids, *writer->writing) != ids.end();
    }
    if (stop) writer->stop.notify();
  };
}

WorkerSignal wake_differ_signal(std::shared_ptr<differ::Differ> differ) {
  return [differ] { differ->wake.notify(); };
}

LoginItemSwitch login_item_switch(AppHandle& app) {
  return [app = &app](bool wanted) { return login_item::apply(*app, wanted); };
}

namespace {

// The quiet test of the update checker, read from the state it belongs to.
class StateActivity final : public updates::Activity {
 public:
  explicit StateActivity(AppState& state) : state_(state) {}

  bool run_in_progress() override {
    if (!state_.monitor) return false;
    // Taken without waiting and given back at once: a permit that cannot be taken is a run.
    auto permit = state_.monitor->one_run.try_acquire();
    return !permit;
  }

  bool chat_being_answered() override { return state_.assistant && state_.assistant->answering(); }

 private:
  AppState& state_;
};

}  // namespace

AppState::~AppState() = default;

AppState::AppState(const asio::any_io_executor& ex) : AppState(ex, Parts{}) {}

std::weak_ptr<updates::Activity> AppState::activity(const std::shared_ptr<AppState>& state) {
  // Shares the state's ownership, so the reference expires with the state.
  return std::shared_ptr<updates::Activity>(state, state->activity_.get());
}

AppState::AppState(const asio::any_io_executor& ex, Parts parts)
    : app(parts.app),
      extension_folder(std::move(parts.extension_folder)),
      downloads_folder(std::move(parts.downloads_folder)),
      app_version(std::move(parts.app_version)),
      database(std::move(parts.database)),
      monitor(std::move(parts.monitor)),
      knowledge_store(std::move(parts.knowledge_store)),
      skills_store(std::move(parts.skills_store)),
      assistant(std::make_shared<Assistant>(parts.cloud, knowledge_store, skills_store, parts.announce)),
      announce(parts.announce),
      wake_writer(parts.wake_writer ? std::move(parts.wake_writer) : WorkerSignal([] {})),
      stop_writing(parts.stop_writing ? std::move(parts.stop_writing) : StopSignal([](std::span<const std::string>) {})),
      wake_differ(parts.wake_differ ? std::move(parts.wake_differ) : WorkerSignal([] {})),
      login_item(std::move(parts.login_item)),
      updates(std::move(parts.updates)),
      cloud(std::move(parts.cloud)),
      gate(ex),
      publications_cache(ex),
      channels_cache(ex),
      members_cache(ex),
      strategy_cache(ex),
      own_strategy_cache(ex),
      account_cache(ex),
      activity_(std::make_unique<StateActivity>(*this)) {}

std::unique_ptr<AppState> AppState::with_move(std::unique_ptr<AppState> state, std::shared_ptr<Backup> move,
                                              std::shared_ptr<writer::Writer> writer) {
  state->data_move.emplace(std::move(move), std::move(writer));
  return state;
}

std::unique_ptr<AppState> AppState::with_live(std::unique_ptr<AppState> state, std::shared_ptr<LiveHub> live) {
  state->live = std::move(live);
  return state;
}

std::unique_ptr<AppState> AppState::with_diff_progress(std::unique_ptr<AppState> state,
                                                       std::shared_ptr<differ::Slot> slot) {
  state->diff_slot = std::move(slot);
  return state;
}

void AppState::leads_changed() {
  run_order.set(nullptr);
  announce({quorvel::core::Topic::leads});
}

}  // namespace quorvel
