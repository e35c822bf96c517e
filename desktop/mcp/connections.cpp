/*
 * Keeps the open connections in a list behind one mutex. Close callbacks are copied under the lock
 * and called after it is released, so one that leads back to leave() cannot deadlock. close_all()
 * sets closing_ in the same locked step, so a connection is either in its copy or turned away by
 * enter().
 */
#include "mcp/connections.hpp"

namespace quorvel::mcp {

std::string made_room_line() {
  return R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":")" + std::string(made_room_sentence) + "\"}}\n";
}

Bounds& bounds() {
  static Bounds kept;
  return kept;
}

bool Connections::enter(const void* key, Open open) {
  std::lock_guard guard(lock_);
  if (closing_) return false;
  open_.emplace_back(key, std::move(open));
  return true;
}

bool Connections::close_longest_still() {
  std::function<void()> close;
  {
    std::lock_guard guard(lock_);
    // The starting point doubles as the threshold: with an idle of 2 s, a connection still for 1 s
    // is passed over, and of two still for 3 s and 5 s the second wins.
    std::chrono::steady_clock::time_point longest = std::chrono::steady_clock::now() - bounds().idle;
    for (const auto& [key, open] : open_) {
      const auto since = open.still_since();
      if (since && *since <= longest) {
        longest = *since;
        close = open.close_still;
      }
    }
  }
  if (!close) return false;
  close();
  return true;
}

void Connections::leave(const void* key) {
  std::lock_guard guard(lock_);
  std::erase_if(open_, [key](const auto& entry) { return entry.first == key; });
}

void Connections::close_all() {
  std::vector<std::function<void()>> closing;
  {
    std::lock_guard guard(lock_);
    closing_ = true;
    for (const auto& entry : open_) closing.push_back(entry.second.close);
  }
  for (const auto& close : closing) close();
}

}  // namespace quorvel::mcp
