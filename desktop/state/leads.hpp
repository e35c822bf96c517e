#pragma once
// The leads service: the organisation's lead list. Every change to the list empties the run-order
// snapshot and announces what changed; a bulk change stopped by a failure after some of its chunks
// were applied does so too, before it answers the failure, since those chunks stay changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/asio.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::state {

class Leads {
 public:
  explicit Leads(AppState& state) : state_(state) {}

  // Each answers the count the server reported, summed over the chunks.
  Task<std::uint64_t> archive(std::vector<std::string> refs);
  Task<std::uint64_t> unarchive(std::vector<std::string> refs);
  Task<std::uint64_t> remove(std::vector<std::string> refs);
  // True exactly when the server removed one lead.
  Task<bool> remove_one(std::string ref);
  Task<std::uint64_t> assign(std::vector<std::string> refs, std::string owner);

 private:
  Task<std::uint64_t> change(std::string_view action, std::vector<std::string> refs);

  AppState& state_;
};

}  // namespace quorvel::state
