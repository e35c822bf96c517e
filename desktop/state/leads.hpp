#pragma once
// The leads service: the organisation's lead list, and the lead query and counts, which filter,
// order and page in memory over the run-order snapshot rather than on the API server. Every change
// to the list empties the run-order snapshot and announces what changed; a bulk change stopped by a
// failure after some of its chunks were applied does so too, before it answers the failure, since
// those chunks stay changed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lead_changes.hpp"
#include "core/leads.hpp"
#include "core/search.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;
struct RunOrderSnapshot;

// A page of the leads that match, its leads read in place from the snapshot it holds.
struct LeadsInPlace {
  core::search::PageView page;
  std::shared_ptr<const RunOrderSnapshot> snapshot;
};

class Leads {
 public:
  explicit Leads(Shared& shared) : shared_(shared) {}

  // Every lead, as the server lists them; the run-order snapshot is neither read nor filled.
  Task<std::vector<core::leads::Lead>> all();
  // One page of the leads that match, from the run-order snapshot.
  Task<core::search::Page> list(core::search::Query query);
  // The same page without copying its leads.
  Task<LeadsInPlace> list_in_place(core::search::Query query);
  // The same page at once, when the run-order snapshot is fresh and keeps the query's matches: none
  // when answering would build the snapshot or compute the matches.
  std::optional<core::Result<LeadsInPlace>> list_kept(const core::search::Query& query);
  // How many leads match by tier and band, from the run-order snapshot.
  Task<core::search::Counts> count(core::search::Query query);

  // Adds the profiles of a pasted text, in batches; what is known of them goes with every batch.
  Task<core::leads::LeadsAdded> add(std::string text);
  Task<core::leads::LeadsAdded> add_with(std::string text, std::vector<core::leads::Seen> seen);

  // A page of the archived leads, oldest added first; the page size is kept within 1 to 100.
  Task<core::search::Page> archived(std::optional<std::string> search, std::optional<std::string> from);
  Task<core::search::Page> archived_page(std::optional<std::string> search, std::optional<std::string> from,
                                         std::uint32_t size);

  // Each answers the count the server reported, summed over the chunks.
  Task<std::uint64_t> archive(std::vector<std::string> refs);
  Task<std::uint64_t> unarchive(std::vector<std::string> refs);
  Task<std::uint64_t> remove(std::vector<std::string> refs);
  // True exactly when the server removed one lead.
  Task<bool> remove_one(std::string ref);
  Task<std::uint64_t> assign(std::vector<std::string> refs, std::string owner);

  // The profile's lead, asked of the server as written; none when it is not on the list.
  Task<std::optional<core::leads::Lead>> find(std::string profile);

  // The member's blocklist as the server answers it, the latest blocked first.
  Task<std::vector<core::leads::Blocked>> blocklist();
  // Blocks the profiles of a pasted text, in chunks; the chunks' answers are joined in their order.
  Task<core::leads::BlockedAdded> block(std::string text);
  // False when the profile was not on the blocklist. Either way `activities` is announced.
  Task<bool> unblock(std::string profile);

 private:
  Task<std::uint64_t> change(std::string_view action, std::vector<std::string> refs);

  Shared& shared_;
};

}  // namespace quorvel::state
