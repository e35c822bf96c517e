/*
 * Shapes a pull request's annotations and their JSON. Each describe function pairs members with
 * JSON names, and the codec reads, writes and builds schemas from that one table. A NewAnnotation
 * is what a caller sends; an Annotation adds ids, author, times and the resolved state, and holds
 * its Reply list; Annotations wraps the whole list in an object. Member types limit what can be
 * read, while limits such as a body's length stand in the description texts.
 */
#pragma once
// Annotations on the lines of a pull request's file, with the threads that members reply to and
// resolve.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::annotations {

// Head comes first, so a value-initialised Side, as in the `side{}` members below, is head;
// reordering the two would change that default.
enum class Side : std::uint8_t { head, base };
// An enum can hold no member functions, so its table is a free function, and the unnamed parameter
// serves only to select it by type.
constexpr auto describe(Side) {
  using enum Side;
  // Other words are refused: reading `left` fails with an error that lists both accepted words.
  return json::enumeration<Side>("", json::word(head, "head"), json::word(base, "base"));
}
QV_JSON(Side);

struct Reply {
  std::string id;
  std::string annotation_id;
  std::string body;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // A member that is neither optional nor given a default must be present: a reply without `body`
  // is refused with "missing field `body`". Renaming a C++ member leaves the JSON as it is, while
  // changing a quoted name changes what is read and written.
  static constexpr auto describe() {
    return json::record<Reply>(
        "A reply under an annotation, in its thread.", json::field<&Reply::id>("id", "Its id."),
        json::field<&Reply::annotation_id>("annotationId", "The annotation whose thread it is in."),
        json::field<&Reply::body>("body", "Markdown, 1 to 10,000 characters."),
        json::field<&Reply::created_by>("createdBy", "The member who wrote it, the only one who edits it."),
        json::field<&Reply::created_at>("createdAt", "When it was written, in milliseconds."),
        json::field<&Reply::updated_at>("updatedAt"));
  }
};
QV_JSON(Reply);

struct Annotation {
  std::string id;
  std::string repository_id;
  std::uint32_t number = 0;
  std::string path;
  Side side{};
  std::uint32_t start_line = 0;
  // Must not be below start_line, since line_count subtracts unsigned numbers: 40 to 38 would wrap
  // round to 4294967295.
  std::uint32_t end_line = 0;
  std::string commit;
  // Absent and empty differ: an empty string still counts as a comment to is_highlight.
  std::optional<std::string> body;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Goes with resolved_at, but is_open looks at this member alone.
  std::optional<std::string> resolved_by;
  std::optional<std::int64_t> resolved_at;
  // Not optional: JSON may leave it out, which gives an empty list, but may not hold null there.
  std::vector<Reply> replies;

  // Fields are written in the order listed here, and an empty optional is written as null rather
  // than left out.
  static constexpr auto describe() {
    return json::record<Annotation>(
        "An annotation, with its thread's replies, oldest first.", json::field<&Annotation::id>("id", "Its id."),
        json::field<&Annotation::repository_id>("repositoryId",
                                                "The org's repository the pull request is on, and its number."),
        json::field<&Annotation::number>("number"),
        json::field<&Annotation::path>("path",
                                       "The file, by its path now (its path on the head, even for lines before a "
                                       "rename)."),
        json::field<&Annotation::side>("side", "The side of the diff its lines are on."),
        json::field<&Annotation::start_line>("startLine",
                                             "Its lines on that side, from the first to the last, both counted: 40 "
                                             "to 42 is three lines."),
        json::field<&Annotation::end_line>("endLine"),
        json::field<&Annotation::commit>("commit",
                                         "The commit that side was read at when it was made: the pull request's head "
                                         "or base then."),
        json::field<&Annotation::body>("body",
                                       "Its comment, Markdown, 1 to 10,000 characters; none for lines only "
                                       "highlighted."),
        json::field<&Annotation::created_by>("createdBy", "The member who made it, the only one who edits it."),
        json::field<&Annotation::created_at>("createdAt", "When it was made, in milliseconds."),
        json::field<&Annotation::updated_at>("updatedAt", "Past `created_at` once its comment was edited."),
        json::field<&Annotation::resolved_by>("resolvedBy",
                                              "Who resolved its thread, and when; none while it is open."),
        json::field<&Annotation::resolved_at>("resolvedAt"),
        json::field<&Annotation::replies>("replies",
                                          "Its replies, oldest first. Missing from a database row, which the API "
                                          "fills in.")
            .or_default());
  }

  // Both ends counted: 40 to 42 is three lines.
  constexpr std::uint32_t line_count() const { return end_line - start_line + 1; }
  constexpr bool is_highlight() const { return !body.has_value(); }
  constexpr bool is_open() const { return !resolved_by.has_value(); }
};
QV_JSON(Annotation);

// A pull request's annotations, oldest first.
struct Annotations {
  std::vector<Annotation> annotations;

  static constexpr auto describe() {
    return json::record<Annotations>("A pull request's annotations, oldest first, each with its replies.",
                                     json::field<&Annotations::annotations>("annotations", "Oldest first."));
  }
};
QV_JSON(Annotations);

// The lines to annotate, as the caller gives them: the body of the request that adds one.
struct NewAnnotation {
  std::string path;
  Side side{};
  // Zero is only a starting value, outside the described range, which begins at 1.
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::string commit;
  std::optional<std::string> body;

  static constexpr auto describe() {
    return json::record<NewAnnotation>(
               "Lines to annotate. In JSON: "
               R"(`{ "path": "api/src/diffs.rs", "side": "head", "startLine": 40,)"
               "\n"
               R"("endLine": 42, "commit": "9f3c1d2", "body": "Why twice?" }`.)",
               json::field<&NewAnnotation::path>(
                   "path", "The changed file, by its path on the head (as list_pull_request_files lists it)."),
               json::field<&NewAnnotation::side>(
                   "side",
                   R"("head" for lines after the change (kept or added, numbered as the head reads), "base" for)"
                   "\n"
                   R"(lines taken out (numbered as the base reads).)"),
               json::field<&NewAnnotation::start_line>(
                   "startLine", "The first and last lines, both counted, from 1, at most 1,000 apart."),
               json::field<&NewAnnotation::end_line>("endLine"),
               json::field<&NewAnnotation::commit>(
                   "commit",
                   R"(The commit that side is at now: the pull request's head SHA for "head", its base SHA for)"
                   "\n"
                   R"("base" (list_pull_request_files' `headSha` and `baseSha`).)"),
               json::field<&NewAnnotation::body>(
                   "body", "A comment in markdown, up to 10,000 characters; none to only highlight the lines.")
                   .or_default())
        .closed();
  }
  // Compares member by member, so a request without a body differs from one whose body is an empty
  // string.
  friend bool operator==(const NewAnnotation&, const NewAnnotation&) = default;
};
QV_JSON(NewAnnotation);

}  // namespace quorvel::core::annotations
