/*
 * Declares the skill records and, beside each, a describe() that maps its members to JSON keys.
 * The codec works from these descriptions, so one table serves reading, writing and the schema.
 * Skills holds a list of Skill, and Skill takes in the Frontmatter members as if they were its
 * own. A member added to a struct reaches the JSON only when describe() names it too.
 */
#pragma once
// The organisation's skills as the API server lists them: each a folder with a SKILL.md, kept as
// one ZIP archive per saved version. These records describe a skill without its files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::skills {

enum class Source : std::uint8_t { upload, github, written };
// The parameter has no name because only its type counts: it picks this overload for Source.
constexpr auto describe(Source) {
  using enum Source;
  // The order here shows in the error for an unknown word, "expected one of `upload`, `github`,
  // `written`", which the tests compare letter for letter.
  return json::enumeration<Source>("", json::word(upload, "upload"), json::word(github, "github"),
                                   json::word(written, "written"));
}
QV_JSON(Source);

// What a skill says of itself in its SKILL.md frontmatter, each part trimmed of white space. Its
// members stand in the skill's own object.
struct Frontmatter {
  std::string name;
  std::string description;
  // Both optionals are written as null when empty, and a missing "license" key reads as empty.
  // Name and description are plain strings, so reading fails without them.
  std::optional<std::string> license;
  std::optional<std::string> compatibility;

  // Frontmatter has no QV_JSON line of its own: it is read and written as a part of Skill, whose
  // describe() flattens it.
  static constexpr auto describe() {
    return json::record<Frontmatter>(
        "What a skill says of itself in its `SKILL.md`'s frontmatter, as kept: each part trimmed.",
        json::field<&Frontmatter::name>("name",
                                        R"(Lower-case letters, digits and single hyphens: "brand-carousel". Unique in the org.)"),
        json::field<&Frontmatter::description>(
            "description",
            "What it does and when to use it, which Claude reads to decide whether to use it: \"Lays\n"
            "out a LinkedIn carousel in the org's brand. Use when asked for a carousel or slides.\""),
        json::field<&Frontmatter::license>("license", "The license it is under, when it says."),
        json::field<&Frontmatter::compatibility>("compatibility",
                                                 R"(What it needs to run, when it says: "Requires Python 3 and pandas".)"));
  }
};

// Members are filled by position in the tests' sample, so a new or moved member shifts every value
// after it. Neighbours of one type, such as enabled and scripts, would swap without a compile
// error.
struct Skill {
  std::string id;
  // Flattened in JSON: "name" stands directly beside "id", and no "frontmatter" key is written.
  // When reading, a nested "frontmatter" object does not supply these members.
  Frontmatter frontmatter;
  // The braces give the first enumerator, upload, so a Skill built in code says upload until it is
  // set.
  Source source{};
  std::optional<std::string> source_url;
  bool enabled = false;
  bool scripts = false;
  std::string version;
  std::int64_t bytes = 0;
  std::string created_by;
  std::string updated_by;
  // Needs 64 bits: a time such as 1792000000000 is far above 4294967295, the most that 32 bits
  // hold. The sample's updated_at is 3600000 more, one hour later in milliseconds.
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<Skill>(
        "One of the org's skills, its files apart (in its archive). In JSON:\n\n```json\n"
        "{\n"
        R"(  "id": "…",)" "\n"
        R"(  "name": "brand-carousel",)" "\n"
        R"(  "description": "Lays out a LinkedIn carousel in the org's brand. …",)" "\n"
        R"(  "license": null,)" "\n"
        R"(  "compatibility": "Python 3.11",)" "\n"
        R"(  "source": "github",)" "\n"
        R"(  "sourceUrl": "https://github.com/veskand/skills/tree/main/brand-carousel",)" "\n"
        R"(  "enabled": true,)" "\n"
        R"(  "scripts": true,)" "\n"
        R"(  "version": "…",)" "\n"
        R"(  "bytes": 48213,)" "\n"
        R"(  "createdBy": "<user>",)" "\n"
        R"(  "updatedBy": "<user>",)" "\n"
        R"(  "createdAt": 1792000000000,)" "\n"
        R"(  "updatedAt": 1792003600000)" "\n"
        "}\n```",
        json::field<&Skill::id>("id"), json::field<&Skill::frontmatter>("frontmatter").flatten(),
        json::field<&Skill::source>("source"),
        json::field<&Skill::source_url>("sourceUrl", "The GitHub address it was fetched from, when it came from one."),
        json::field<&Skill::enabled>("enabled",
                                     "Whether the agent and the writer use it: one may be turned off without losing it."),
        json::field<&Skill::scripts>("scripts",
                                     "Whether it holds scripts, which the agent may run in a sandbox: a skill that "
                                     "does is\nadded and saved only by an admin, as each member's agent runs them."),
        json::field<&Skill::version>("version",
                                     "Its archive's id, new with every save: a desktop that unpacked this version has it."),
        json::field<&Skill::bytes>("bytes", "How big its archive is, zipped."),
        json::field<&Skill::created_by>("createdBy", "The member who added it, and the one who saved its latest version."),
        json::field<&Skill::updated_by>("updatedBy", "The member who added it, and the one who saved its latest version."), json::field<&Skill::created_at>("createdAt"),
        json::field<&Skill::updated_at>("updatedAt"));
  }
};
QV_JSON(Skill);

// Wraps the list in an object, {"skills": [...]}, rather than sending a bare array. Nothing here
// sorts or counts the entries: the order by name and the upper limit are for whoever fills it to
// keep.
struct Skills {
  std::vector<Skill> skills;

  static constexpr auto describe() {
    return json::record<Skills>("The org's skills, by name. Never paged: there are at most [`MAX_SKILLS`], and every prompt\n"
                                "lists them all.",
                                json::field<&Skills::skills>("skills"));
  }
};
QV_JSON(Skills);

}  // namespace quorvel::core::skills
