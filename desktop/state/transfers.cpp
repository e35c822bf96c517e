/*
 * Tracks running uploads by id and cancels one by letting its map entry go, since the entry's
 * destructor fires the signal that the Transfer shares. Chosen files sit under a second lock, and
 * no method holds both locks at once.
 */
#include "state/transfers.hpp"

namespace quorvel::state {

awaitable<void> CancelSignal::wait() {
  if (done_) co_return;
  // Nothing is ever sent here: closing the channel ends the receive with an error, and that is the
  // completion.
  auto [ec] = co_await channel_.async_receive(use_tuple);
  (void)ec;
}

void Transfer::end() {
  // Clearing the pointer first makes a second end(), such as the destructor's after an explicit
  // call, do nothing.
  if (auto* transfers = std::exchange(transfers_, nullptr)) transfers->ended(id_, signal_.get());
}

Transfer Transfers::begin(std::string id) {
  auto signal = std::make_shared<CancelSignal>(executor_);
  {
    std::lock_guard guard(running_lock_);
    // Erasing uses up the remembered cancel, so it stops one upload; a later begin under the id
    // runs normally.
    if (cancelled_.erase(id) > 0) {
      signal->fire();
    } else {
      auto [at, fresh] = running_.try_emplace(id, signal);
      if (!fresh) at->second = Sending(signal);  // the upload that held the place ends as cancelled
    }
  }
  return Transfer(std::move(id), *this, std::move(signal));
}

bool Transfers::cancel(const std::string& id) {
  const bool forgot = forget_chosen(id);
  std::optional<Sending> taken;
  {
    std::lock_guard guard(running_lock_);
    if (auto at = running_.find(id); at != running_.end()) {
      taken.emplace(std::move(at->second));
      running_.erase(at);
    } else if (!forgot) {
      cancelled_.insert(id);
      return false;
    }
  }
  // The signal fires as `taken` goes, outside the lock.
  return true;
}

void Transfers::ended(const std::string& id, const CancelSignal* signal) {
  std::optional<Sending> taken;
  {
    std::lock_guard guard(running_lock_);
    auto at = running_.find(id);
    // If B replaced A under one id, A's late end finds B's signal here and leaves B's entry alone.
    if (at == running_.end() || at->second.signal.get() != signal) return;
    taken.emplace(std::move(at->second));
    running_.erase(at);
  }
}

void Transfers::put_chosen(std::string token, std::filesystem::path path) {
  std::lock_guard guard(chosen_lock_);
  chosen_[std::move(token)] = std::move(path);
}

std::optional<std::filesystem::path> Transfers::chosen_path(const std::string& token) {
  std::lock_guard guard(chosen_lock_);
  auto at = chosen_.find(token);
  if (at == chosen_.end()) return std::nullopt;
  return at->second;
}

bool Transfers::forget_chosen(const std::string& token) {
  std::lock_guard guard(chosen_lock_);
  return chosen_.erase(token) > 0;
}

}  // namespace quorvel::state
