#pragma once
// Subject tags: the tags of leads and of companies.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::tagging {

enum class Subject : std::uint8_t { lead, company };
constexpr auto describe(Subject) {
  using enum Subject;
  return json::enumeration<Subject>("", json::word(lead, "lead"), json::word(company, "company"));
}
QV_JSON(Subject);

// The word of a subject, as its paths and sentences name it.
constexpr std::string_view word_of(Subject subject) { return subject == Subject::lead ? "lead" : "company"; }

struct SubjectTag {
  std::string id;
  std::string name;
  std::string description;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<SubjectTag>(
        "One of the organisation's lead tags or company tags.",
        json::field<&SubjectTag::id>("id", "The tag's id."),
        json::field<&SubjectTag::name>("name", "A short label of at most 40 characters, unique in its set whatever "
                                               "its case."),
        json::field<&SubjectTag::description>("description", "What a lead or a company must be to get it."),
        json::field<&SubjectTag::created_by>("createdBy", "The member who added it, by user id."),
        json::field<&SubjectTag::created_at>("createdAt", "When it was added, in milliseconds since 1970."),
        json::field<&SubjectTag::updated_at>("updatedAt", "When it last changed, in milliseconds since 1970."));
  }
  friend bool operator==(const SubjectTag&, const SubjectTag&) = default;
};
QV_JSON(SubjectTag);

// The server's envelope of one set of lead or company tags.
struct SubjectTags {
  std::vector<SubjectTag> tags;
  static constexpr auto describe() {
    return json::record<SubjectTags>("One set of lead or company tags.",
                                     json::field<&SubjectTags::tags>("tags", "In the order they were added."));
  }
};
QV_JSON(SubjectTags);

// A subject tag: a name, and a description of what a lead or a company must be to get it.
Result<void> check_tag(Subject subject, std::string_view name, std::string_view description);

// What a change of many leads' or companies' tags does to each: exactly these tags from now on, or
// these put on and those taken off. The lists hold tag names as the caller gave them, or the ids
// they resolve to (tag_ids_of); order and repeats are kept.
struct TagChange {
  struct Set {
    std::vector<std::string> set;
    friend bool operator==(const Set&, const Set&) = default;
  };
  struct Edit {
    std::vector<std::string> add;
    std::vector<std::string> remove;
    friend bool operator==(const Edit&, const Edit&) = default;
  };
  std::variant<Set, Edit> form;
  friend bool operator==(const TagChange&, const TagChange&) = default;
};

// The change a caller asks for: `set` given (also empty) sets, else `add` and `remove` edit. A list
// left out and an empty one are the same; only `set` tells the two apart.
Result<TagChange> tag_change(std::optional<std::vector<std::string>> set, std::vector<std::string> add,
                             std::vector<std::string> remove);

// The ids of the named tags, in the names' order: each name trimmed of white space and lower-cased
// in full matches the first tag whose lower-cased name is equal. Every name that matches none is
// named in the one sentence of the failure, beside the set's own names.
Result<std::vector<std::string>> tag_ids_by_name(Subject subject, std::span<const SubjectTag> tags,
                                                 std::span<const std::string> names);

// A change by names turned into one by ids, the lists in turn (`set`, else `add` then `remove`).
// Two names that find one tag on both sides (their case or blanks differ) are refused like one
// name on both sides, naming the one of `add` as given.
Result<TagChange> tag_ids_of(Subject subject, std::span<const SubjectTag> tags, const TagChange& names);

// What a change of many leads' or companies' tags did, as the server answers it.
struct Retagged {
  std::uint32_t tagged = 0;
  std::vector<std::string> missing;

  static constexpr auto describe() {
    return json::record<Retagged>(
        "What changing the tags of many leads or companies at once did (api/src/tagging, `retag`):\n"
        "how many of the ids given were the org's and so retagged, and those that were not (unknown,\n"
        "another org's, or a lead removed).\n"
        "\n"
        "  3 ids given, 1 of them no lead's → { tagged: 2, missing: [\"<that id>\"] }",
        json::field<&Retagged::tagged>("tagged"), json::field<&Retagged::missing>("missing"));
  }
  friend bool operator==(const Retagged&, const Retagged&) = default;
};
QV_JSON(Retagged);

}  // namespace quorvel::core::tagging
