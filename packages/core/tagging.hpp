#pragma once
// Subject tags: the tags of leads and of companies.

#include <cstdint>
#include <string>
#include <string_view>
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

}  // namespace quorvel::core::tagging
