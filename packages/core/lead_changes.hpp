#pragma once
// What the application sends and reads back when it changes the lead list: the entries of a pasted
// text and what is already known of them, what adding them came to, the owner change's answer, and
// the size of one request.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/leads.hpp"

namespace quorvel::core::leads {

// The server takes at most this many entries or references in one request.
inline constexpr std::size_t batch_size = 500;

// The entries of a pasted text, slices of it in their order: Unicode White_Space and commas end an
// entry. Nothing else is judged here; recognising a profile is the server's work.
std::vector<std::string_view> split_profiles(std::string_view text);

struct Seen {
  std::string profile;
  std::optional<std::string> name;
  std::optional<std::string> headline;
  std::optional<std::string> location;
  std::optional<std::string> picture_url;

  static constexpr auto describe() {
    return json::record<Seen>(
        "What is already known of one profile; the server fills only what it does not hold yet.",
        json::field<&Seen::profile>("profile", "The LinkedIn profile in any form the server accepts."),
        json::field<&Seen::name>("name", "The person's name."),
        json::field<&Seen::headline>("headline", "What they do, as their page shows it."),
        json::field<&Seen::location>("location", "Where they are."),
        json::field<&Seen::picture_url>("pictureUrl", "Their profile picture's address on LinkedIn's servers."))
        .closed();
  }
  friend bool operator==(const Seen&, const Seen&) = default;
};
QV_JSON(Seen);

// The body of one request that adds leads.
struct NewLeads {
  std::string text;
  std::vector<Seen> details;

  static constexpr auto describe() {
    return json::record<NewLeads>(
        "One batch of entries to add as leads.",
        json::field<&NewLeads::text>("text", "The batch's entries joined by a newline, in their order."),
        json::field<&NewLeads::details>("details", "Every profile already known, the same with each batch."));
  }
};
QV_JSON(NewLeads);

// What adding leads came to, towards the page and the assistant.
struct LeadsAdded {
  std::vector<Lead> leads;
  std::vector<std::string> rejected;
  std::vector<std::string> blocked;

  static constexpr auto describe() {
    return json::record<LeadsAdded>(
        "What adding leads came to.",
        json::field<&LeadsAdded::leads>("leads", "The leads added and those already on the list, in the server's order."),
        json::field<&LeadsAdded::rejected>("rejected", "The entries the server did not take for LinkedIn profiles."),
        json::field<&LeadsAdded::blocked>("blocked", "The profiles refused for being on the blocklist."));
  }
  friend bool operator==(const LeadsAdded&, const LeadsAdded&) = default;
};
QV_JSON(LeadsAdded);

// The server's answer to one batch: the same, with the blocked profiles under the server's name.
struct AddedBatch {
  std::vector<Lead> leads;
  std::vector<std::string> rejected;
  std::vector<std::string> blacklisted;

  static constexpr auto describe() {
    return json::record<AddedBatch>(
        "The server's answer to one batch of entries.", json::field<&AddedBatch::leads>("leads", "In the server's order."),
        json::field<&AddedBatch::rejected>("rejected", "The entries that are not LinkedIn profiles."),
        json::field<&AddedBatch::blacklisted>("blacklisted", "The profiles on the blocklist."));
  }
};
QV_JSON(AddedBatch);

// One profile on the blocklist, as the server keeps it.
struct Blocked {
  std::string id;
  std::string linkedin_url;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<Blocked>(
        "A LinkedIn profile on the blocklist.", json::field<&Blocked::id>("id"),
        json::field<&Blocked::linkedin_url>("linkedinUrl", "The profile, in its canonical form."),
        json::field<&Blocked::created_at>("createdAt", "When it was blocked, in milliseconds since 1970."));
  }
  friend bool operator==(const Blocked&, const Blocked&) = default;
};
QV_JSON(Blocked);

// The server's answer to one chunk of profiles put on the blocklist.
struct Blacklisted {
  std::vector<Blocked> blacklisted;
  std::vector<std::string> rejected;
  std::uint64_t removed_leads = 0;

  static constexpr auto describe() {
    return json::record<Blacklisted>(
        "The server's answer to one chunk of profiles to block.",
        json::field<&Blacklisted::blacklisted>("blacklisted", "The profiles now on the blocklist."),
        json::field<&Blacklisted::rejected>("rejected", "The entries that are not LinkedIn profiles."),
        json::field<&Blacklisted::removed_leads>("removedLeads", "How many of them were leads, now off the list."));
  }
};
QV_JSON(Blacklisted);

// The server's blocklist, the latest blocked first.
struct Blacklist {
  std::vector<Blocked> blacklisted;

  static constexpr auto describe() {
    return json::record<Blacklist>("The blocklist as the server keeps it.",
                                   json::field<&Blacklist::blacklisted>("blacklisted", "The latest blocked first."));
  }
};
QV_JSON(Blacklist);

// What blocking a pasted list came to, its chunks' answers joined in their order.
struct BlockedAdded {
  std::vector<Blocked> blocked;
  std::vector<std::string> rejected;
  json::usize removed_leads = 0;
  static constexpr auto describe() {
    return json::record<BlockedAdded>(
        "What blocking a pasted list did: the profiles now on the blocklist, the entries that were not LinkedIn "
        "profiles, and how many of them were leads, now taken off the list.",
        json::field<&BlockedAdded::blocked>("blocked"), json::field<&BlockedAdded::rejected>("rejected"),
        json::field<&BlockedAdded::removed_leads>("removedLeads"));
  }
  friend bool operator==(const BlockedAdded&, const BlockedAdded&) = default;
};
QV_JSON(BlockedAdded);

// The server's answer to a profile's look-up on the lead list: a missing lead reads as none.
struct LeadFound {
  std::optional<Lead> lead;

  static constexpr auto describe() {
    return json::record<LeadFound>("A profile's lead, when it is on the list.",
                                   json::field<&LeadFound::lead>("lead", "Null when the profile is not on the list."));
  }
};
QV_JSON(LeadFound);

// The server's answer to an owner change.
struct Assigned {
  std::uint64_t assigned = 0;

  static constexpr auto describe() {
    return json::record<Assigned>("How many leads changed hands.",
                                  json::field<&Assigned::assigned>("assigned", "The leads that changed hands."));
  }
};
QV_JSON(Assigned);

}  // namespace quorvel::core::leads
