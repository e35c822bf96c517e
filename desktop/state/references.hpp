#pragma once
// The "@" search: the organisation's things a chat message can reference. Ideas, assets and leads
// are searched where they live (the API server, the lead list); publications, channels, members and
// strategies are filtered here from values kept for a minute; the settings from their fixed list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/account.hpp"
#include "core/channels.hpp"
#include "core/chats.hpp"
#include "core/messages.hpp"
#include "core/publications.hpp"
#include "runtime/asio.hpp"
#include "state/cached.hpp"
#include "state/lookups.hpp"

namespace quorvel::state {

// The six values the search keeps, one of each for the whole run.
struct RecentValues {
  explicit RecentValues(const asio::any_io_executor& ex)
      : publications(ex), channels(ex), strategy(ex), own_strategy(ex), members(ex), account(ex) {}
  Cached<std::vector<core::publications::Listed>> publications;  // the 60 latest, the latest first
  Cached<std::vector<core::channels::Channel>> channels;
  Cached<nlohmann::ordered_json> strategy;      // the organisation's, as published
  Cached<nlohmann::ordered_json> own_strategy;  // the user's own, as published
  Cached<std::vector<core::account::Member>> members;
  Cached<core::account::User> account;
};

namespace references {

using core::chats::Found;
using core::chats::ReferencePage;
using core::messages::AttachmentKind;

inline constexpr std::uint32_t page_size = 10;        // with a kind
inline constexpr std::uint32_t first_kinds_size = 5;  // ideas and publications, without a kind
inline constexpr std::uint32_t other_kinds_size = 3;  // every other kind, once a word is given
inline constexpr int publication_pages = 3;

// With a kind: that kind's page of 10 from `from`, or its failure. Without one: every kind at once
// in one page (ideas and publications alone for a blank query); a kind that fails is left out with
// a line on standard error, and the search never fails.
Task<ReferencePage> search(Lookups state, std::string query, std::optional<AttachmentKind> kind,
                           std::optional<std::string> from);

// One kind's page; the query arrives trimmed.
Task<ReferencePage> search_kind(Lookups state, AttachmentKind kind, std::string query,
                                std::optional<std::string> from, std::uint32_t limit);

// The page of a complete list that starts at the item whose id is `from` (the first without it;
// empty when no item has it), with `next` the id of the item after it.
ReferencePage page_of(const std::vector<Found>& items, const std::optional<std::string>& from, std::size_t limit);

}  // namespace references

// The search as the page's command calls it.
class References {
 public:
  explicit References(Lookups lookups) : lookups_(lookups) {}
  Task<core::chats::ReferencePage> search_references(std::string query,
                                                     std::optional<core::messages::AttachmentKind> kind,
                                                     std::optional<std::string> from);

 private:
  Lookups lookups_;
};

}  // namespace quorvel::state

namespace quorvel::state::referable {

// The organisation's members through their kept value.
Task<std::shared_ptr<const std::vector<core::account::Member>>> members(Lookups state);

}  // namespace quorvel::state::referable
