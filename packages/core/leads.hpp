/*
 * Defines the records for listed leads and run candidates, each pairing plain members with a
 * describe() that ties them to JSON keys. The order of the fields in describe() is part of the
 * format: keys are written in that order, and the array form is read by it, so moving a field
 * changes both. Optional members read as empty when their key is missing or null; the others are
 * required unless marked or_default().
 */
#pragma once
// The organisation's leads as the API server lists them, and what a run's ordering needs of each.
// Read leniently from the server (other members skipped, the array form accepted) and written back
// to the page unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/stages/stage.hpp"

namespace quorvel::core::leads {

using stages::stage::Stage;

struct Lead {
  std::string id;
  std::string owner_id;
  std::string linkedin_url;
  std::optional<std::string> name;
  std::optional<std::string> picture_url;
  std::optional<std::string> headline;
  std::optional<std::string> location;
  // Required on reading; the initialiser only serves a Lead built in code. Negative times are
  // accepted.
  std::int64_t created_at = 0;
  std::optional<std::int64_t> removed_at;
  std::optional<std::int64_t> archived_at;
  std::vector<std::string> tag_ids;
  std::vector<std::string> company_tag_ids;
  // Matched by exact lower-case name, so "Warm" fails the read of the whole lead instead of
  // leaving this empty.
  std::optional<Stage> stage;

  // A member added to the struct without a field here would not reach the JSON, yet would still
  // count in operator==.
  static constexpr auto describe() {
    return json::record<Lead>(
        "A lead: a LinkedIn profile on the organisation's list.",
        json::field<&Lead::id>("id", "The lead's id."),
        json::field<&Lead::owner_id>("ownerId",
                                     "The member the lead is assigned to, by user id: its activities go to their "
                                     "review."),
        json::field<&Lead::linkedin_url>("linkedinUrl",
                                         "The profile's canonical address: https://www.linkedin.com/in/ and its slug."),
        json::field<&Lead::name>("name", "The person's name as LinkedIn shows it; null until known."),
        json::field<&Lead::picture_url>("pictureUrl",
                                        "The profile picture's address as last seen; LinkedIn's links expire."),
        json::field<&Lead::headline>("headline", "What the person does, as their page showed it."),
        json::field<&Lead::location>("location", "Where the person is, as their page showed it."),
        json::field<&Lead::created_at>("createdAt", "When the lead was put on the list (milliseconds since 1970)."),
        json::field<&Lead::removed_at>("removedAt", "When it was taken off the list; null while on it."),
        json::field<&Lead::archived_at>("archivedAt", "When its owner archived it; null while on the list."),
        json::field<&Lead::tag_ids>("tagIds", "The lead tags it carries, by id, in no particular order.").or_default(),
        json::field<&Lead::company_tag_ids>("companyTagIds",
                                            "The company tags of the companies it works at, by id, each once.")
            .or_default(),
        json::field<&Lead::stage>("stage", "Its stage as the server decided it; null until first decided."));
  }
  // Lists are compared element by element, so two leads with the same tags in a different order
  // are unequal.
  friend bool operator==(const Lead&, const Lead&) = default;
};
QV_JSON(Lead);

// GET /leads/all: oldest first.
struct Leads {
  // One entry that cannot be read fails the whole list.
  std::vector<Lead> leads;
  static constexpr auto describe() {
    return json::record<Leads>("The organisation's leads, oldest first.", json::field<&Leads::leads>("leads"));
  }
};
QV_JSON(Leads);

struct Candidate {
  std::string lead_id;
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  // Read together with posted_at: while this is false, an empty posted_at leaves open whether the
  // lead has ever posted.
  bool looked_up = false;
  // Counts are unsigned 32-bit: 4294967295 reads, while 4294967296 and -1 fail instead of wrapping
  // round.
  std::uint32_t high = 0;
  std::uint32_t medium = 0;
  // Has no or_default(), unlike the tag lists of Lead, so the key must be present even when the
  // list is empty.
  std::vector<std::string> tags;
  std::optional<Stage> stage;

  // In the array form the position names the member: in ["l1",null,3,true,4294967295,0,["t"],null]
  // the null in second place is checkedAt and the 3 after it is postedAt.
  static constexpr auto describe() {
    return json::record<Candidate>(
        "What a run's ordering needs to know of one lead.",
        json::field<&Candidate::lead_id>("leadId", "The lead's id."),
        json::field<&Candidate::checked_at>("checkedAt", "When its posts were last checked; null if never."),
        json::field<&Candidate::posted_at>("postedAt", "When its latest collected post was posted; null if none."),
        json::field<&Candidate::looked_up>("lookedUp",
                                           "Whether its latest post has been looked up; with a null postedAt it "
                                           "never posted."),
        json::field<&Candidate::high>("high", "Its posts of the last 60 days judged of high importance."),
        json::field<&Candidate::medium>("medium", "Its posts of the last 60 days judged of medium importance."),
        json::field<&Candidate::tags>("tags", "The ids of the tags its posts carry."),
        json::field<&Candidate::stage>("stage", "Its stage; null until first decided."));
  }
  friend bool operator==(const Candidate&, const Candidate&) = default;
};
QV_JSON(Candidate);

// GET /runs/candidates.
struct Candidates {
  std::vector<Candidate> leads;
  static constexpr auto describe() {
    return json::record<Candidates>("The run candidates, in the server's order.",
                                    json::field<&Candidates::leads>("leads"));
  }
};
QV_JSON(Candidates);

// A lead the server has no record of, as the lead commands say it.
inline constexpr std::string_view no_such_lead = "no such lead";

}  // namespace quorvel::core::leads
