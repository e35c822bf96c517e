#pragma once
// The page's uploads under way, each with its cancel signal, the ids cancelled before their upload
// began, and the files chosen in the dialog that are not added yet. One per application, for the
// whole run; nothing of it reaches the disk. Any thread may call it.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <boost/asio/experimental/concurrent_channel.hpp>

#include "runtime/asio.hpp"

namespace quorvel::state {

// A cancel signal carries no value: it completes when it is fired, and also when its sending side
// goes away without firing; both count as cancellation.
class CancelSignal {
 public:
  explicit CancelSignal(const asio::any_io_executor& ex) : channel_(ex, 1) {}
  void fire() {
    done_ = true;
    channel_.close();
  }
  bool completed() const { return done_; }
  // Returns once the signal has completed.
  awaitable<void> wait();

 private:
  std::atomic<bool> done_{false};
  asio::experimental::concurrent_channel<void(error_code)> channel_;
};

class Transfers;

// One upload while it runs. Its end takes its entry out of the uploads under way, when the entry is
// still its own (a later upload under the same id may have taken the place).
class Transfer {
 public:
  Transfer(std::string id, Transfers& transfers, std::shared_ptr<CancelSignal> signal)
      : id_(std::move(id)), transfers_(&transfers), signal_(std::move(signal)) {}
  Transfer(Transfer&& other) noexcept
      : id_(std::move(other.id_)), transfers_(std::exchange(other.transfers_, nullptr)),
        signal_(std::move(other.signal_)) {}
  Transfer(const Transfer&) = delete;
  ~Transfer() { end(); }

  const std::string& id() const { return id_; }
  bool cancelled() const { return signal_->completed(); }
  awaitable<void> until_cancelled() const { return signal_->wait(); }
  void end();

 private:
  std::string id_;
  Transfers* transfers_;
  std::shared_ptr<CancelSignal> signal_;
};

class Transfers {
 public:
  explicit Transfers(asio::any_io_executor ex) : executor_(std::move(ex)) {}

  // Registers an upload under the id. An id cancelled before fires the new signal at once; an
  // upload still running under the id is cancelled, its place taken.
  Transfer begin(std::string id);
  // Cancels what stands under the id: a chosen file not added yet, an upload under way. When
  // neither stood there the id is kept, so that an upload beginning under it later is cancelled.
  bool cancel(const std::string& id);

  void put_chosen(std::string token, std::filesystem::path path);
  std::optional<std::filesystem::path> chosen_path(const std::string& token);
  bool forget_chosen(const std::string& token);

 private:
  friend class Transfer;
  void ended(const std::string& id, const CancelSignal* signal);

  // The sending side of an upload's signal: it fires when it leaves the map.
  struct Sending {
    std::shared_ptr<CancelSignal> signal;
    explicit Sending(std::shared_ptr<CancelSignal> s) : signal(std::move(s)) {}
    Sending(Sending&&) noexcept = default;
    Sending& operator=(Sending&& other) noexcept {
      if (signal) signal->fire();
      signal = std::move(other.signal);
      return *this;
    }
    ~Sending() {
      if (signal) signal->fire();
    }
  };

  asio::any_io_executor executor_;
  std::mutex chosen_lock_;
  std::map<std::string, std::filesystem::path> chosen_;
  std::mutex running_lock_;
  std::map<std::string, Sending> running_;
  std::set<std::string> cancelled_;
};

}  // namespace quorvel::state
