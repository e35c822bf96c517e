#pragma once
// A strategy document with the server's bookkeeping: as published (`Versioned`), as drafted
// (`Draft`) and a page of its published versions (`History`), for either document. The API server
// alone numbers, publishes and keeps them; these records only carry what it answers.
//
// Each template has one schema name whatever it holds; a schema holds one document's instance, so
// each document has its own definition under that name. No draft at all is an empty
// std::optional<Draft<S>>, the JSON null (json::read_any, json::write_any_text).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/strategy/member.hpp"
#include "core/strategy/org.hpp"

namespace quorvel::core::strategy::versions {

struct Version {
  std::string id;  // opaque, the server's
  std::uint32_t number = 0;
  std::string saved_by;
  std::int64_t saved_at = 0;  // milliseconds since 1970

  friend bool operator==(const Version&, const Version&) = default;
  static constexpr auto describe() {
    return json::record<Version>(
               "A version of a strategy: its number, from 1, and who saved it, when. In JSON:\n"
               "`{ \"id\": \"0d6b0e8e-\u2026\", \"number\": 3, \"savedBy\": \"<user>\", \"savedAt\": 1792000000000 }`.",
               json::field<&Version::id>("id"), json::field<&Version::number>("number"),
               json::field<&Version::saved_by>("savedBy"), json::field<&Version::saved_at>("savedAt"))
        .closed();
  }
};
QV_JSON(Version);

template <class S>
struct Versioned {
  S strategy;
  std::optional<Version> version;  // none until the document's first save

  friend bool operator==(const Versioned&, const Versioned&) = default;
  static constexpr auto describe() {
    return json::record<Versioned>(
               "A strategy and the version it is. In JSON, one never saved:\n"
               "`{ \"strategy\": {}, \"version\": null }`, the strategy empty; once saved:\n"
               "`{ \"strategy\": { \"positioning\": { \u2026 }, \u2026 }, \"version\": { \"number\": 3, \u2026 } }`.",
               json::field<&Versioned::strategy>("strategy"),
               json::field<&Versioned::version>("version", "`None` until its first save."))
        .named("Versioned")
        .closed();
  }
};

template <class S>
struct Draft {
  S strategy;  // as typed: never held to the document's limits
  std::optional<std::string> based_on;
  std::string updated_by;
  std::int64_t updated_at = 0;

  friend bool operator==(const Draft&, const Draft&) = default;
  static constexpr auto describe() {
    return json::record<Draft>(
               "What is being edited of a strategy, saved as it is typed, until it is published as its next\n"
               "version (or discarded). Never checked against the strategy's limits: a half-written pillar is\n"
               "fine here, and refused only when published. In JSON:\n"
               "`{ \"strategy\": { \u2026 }, \"basedOn\": \"0d6b0e8e-\u2026\", \"updatedBy\": \"<user>\", "
               "\"updatedAt\": 1792\u2026 }`.",
               json::field<&Draft::strategy>("strategy"),
               json::field<&Draft::based_on>("basedOn",
                                             "The version it was started from; `None` for a strategy never published."),
               json::field<&Draft::updated_by>("updatedBy", "Who saved it last, and when."),
               json::field<&Draft::updated_at>("updatedAt"))
        .named("Draft")
        .closed();
  }
};

template <class S>
struct History {
  std::vector<Versioned<S>> versions;  // the latest first, as the server orders them
  std::optional<std::string> next;     // the cursor of the next page, handed back unread

  friend bool operator==(const History&, const History&) = default;
  static constexpr auto describe() {
    return json::record<History>(
               "A page of a strategy's versions, each whole, the latest first, and where the next page\n"
               "starts (`None` after the last), as every list is paged (AGENTS.md).",
               json::field<&History::versions>("versions"), json::field<&History::next>("next"))
        .named("History")
        .closed();
  }
};

// The documents these hold: the organisation's and a member's own.
QV_JSON(Versioned<org::Strategy>);
QV_JSON(Versioned<member::MemberStrategy>);
QV_JSON(Draft<org::Strategy>);
QV_JSON(Draft<member::MemberStrategy>);
QV_JSON(History<org::Strategy>);
QV_JSON(History<member::MemberStrategy>);

}  // namespace quorvel::core::strategy::versions
