/*
 * Builds the state that the services share and carries out its small cross-cutting steps. The free
 * functions wrap the workers and the login item as callbacks, which the constructor stores,
 * putting do-nothing ones where a worker's signal is missing. The scope methods go through
 * connection(), so a run without a connection fails the same way in each of them. Changes to leads
 * empty the run order before they are announced, and changes of session are passed on to the
 * registered listeners.
 */
#include "state/shared.hpp"

#include <algorithm>

#include "agent/assistant.hpp"
#include "config.hpp"
#include "transport/cloud.hpp"
#include "integrations/login_item.hpp"
#include "transport/api_error.hpp"
#include "state/cached.hpp"
#include "workers/differ.hpp"
#include "workers/writer.hpp"

namespace quorvel {

// The callback holds a share of the writer, so the writer stays alive for as long as anyone keeps
// the signal.
WorkerSignal wake_writer_signal(std::shared_ptr<writer::Writer> writer) {
  return [writer] { writer::wake(*writer); };
}

StopSignal stop_writing_signal(std::shared_ptr<writer::Writer> writer) {
  return [writer](std::span<const std::string> ids) { writer::stop_cancelled(*writer, ids); };
}

WorkerSignal wake_differ_signal(std::shared_ptr<differ::Differ> differ) {
  return [differ] { differ->wake.notify(); };
}

LoginItemSwitch login_item_switch(AppHandle& app) {
  // Only a pointer to the shell is captured, so the shell must outlive this switch.
  return [app = &app](bool wanted) { return login_item::apply(*app, wanted); };
}

namespace state {

using quorvel::core::fail;
using quorvel::core::Result;

// Joins organisation and token, so the owner differs as soon as either does: the same person in
// another organisation, or signed in anew with another token, is a different owner.
std::string cache_owner(const cloud::Scope& scope) { return scope.org + '\n' + scope.token; }
using quorvel::core::Topic;

// Members are initialised in the order of their declaration, and this list relies on it: the
// assistant reads the two stores already moved into place, and copies the connection and the
// announcer before the connection is moved further down. Reordering the fields could hand the
// assistant empty pointers.
Shared::Shared(const asio::any_io_executor& ex, Parts parts)
    : executor(ex),
      app(parts.app),
      extension_folder(std::move(parts.extension_folder)),
      downloads_folder(std::move(parts.downloads_folder)),
      app_version(std::move(parts.app_version)),
      database(std::move(parts.database)),
      monitor(std::move(parts.monitor)),
      knowledge_store(std::move(parts.knowledge_store)),
      skills_store(std::move(parts.skills_store)),
      assistant(std::make_shared<Assistant>(ex, parts.cloud, knowledge_store, skills_store, parts.announce)),
      announce(parts.announce),
      wake_writer(parts.wake_writer ? std::move(parts.wake_writer) : WorkerSignal([] {})),
      stop_writing(parts.stop_writing ? std::move(parts.stop_writing) : StopSignal([](std::span<const std::string>) {})),
      wake_differ(parts.wake_differ ? std::move(parts.wake_differ) : WorkerSignal([] {})),
      login_item(std::move(parts.login_item)),
      updates(std::move(parts.updates)),
      cloud(std::move(parts.cloud)),
      github_origin(parts.github_origin.empty() ? std::string(config::github_origin) : std::move(parts.github_origin)),
      apify_base(std::move(parts.apify_base)),
      run_order(ex) {}

Shared::~Shared() = default;

void Shared::on_session_change(std::function<void()> listener) {
  std::lock_guard guard(session_listeners_lock_);
  session_listeners_.push_back(std::move(listener));
}

void Shared::session_changed() {
  // The list is copied under the lock and called without it, so a listener may register another
  // one without a deadlock. One added during the calls is first told at the next change.
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard guard(session_listeners_lock_);
    listeners = session_listeners_;
  }
  for (auto& listener : listeners) listener();
}

void Shared::leads_changed() {
  // The slot must be empty before the announcement, or a reader who reacts at once could be served
  // the old order.
  run_order.clear();
  announce({Topic::leads});
}

void Shared::leads_and_activities_changed() {
  run_order.clear();
  announce({Topic::leads, Topic::activities});
}

void Shared::on_remote_changes(std::span<const Topic> topics) {
  // This compares positions in the Topic enum: anything before activities or after update counts
  // as a reorder. A topic added to the enum therefore gets its behaviour from where it is placed.
  const bool reorders = std::ranges::any_of(topics, [](Topic t) { return t < Topic::activities || t > Topic::update; });
  if (reorders) run_order.clear();
  announce(topics);
}

Result<Cloud*> Shared::connection() const {
  if (!cloud) return fail(std::string(cloud::sentences::signed_out));
  return cloud.get();
}

Result<cloud::AccountScope> Shared::account_scope() const {
  QV_TRY(Cloud* connected, connection());
  return connected->account_scope();
}

Result<cloud::Scope> Shared::scope_in(std::string org) const {
  QV_TRY(Cloud* connected, connection());
  return connected->scope_in(std::move(org));
}

Result<cloud::Scope> Shared::scope() const {
  QV_TRY(Cloud* connected, connection());
  return connected->scope();
}

bool Shared::is_answering(const std::string& chat_id) const {
  std::lock_guard guard(assistant->lock);
  return assistant->answering_chats.contains(chat_id);
}

}  // namespace state

}  // namespace quorvel
