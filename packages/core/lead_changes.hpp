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
        json::field<&Seen::picture_url>("pictureUrl", "Their profile picture's address on LinkedIn's servers."));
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
