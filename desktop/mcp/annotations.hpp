/*
 * Declares one argument struct for each annotation tool, and the function that builds their
 * router. A struct holds plain members, and its describe() ties each one to a JSON key and to the
 * text the assistant reads about it. The key is what callers send, so renaming a member touches
 * just the C++ code, while changing a key changes the tool itself.
 */
#pragma once
// The annotation tools: how the assistant reads the highlighted lines of a pull request and their
// threads, annotates lines as the user, and edits, resolves and removes annotations and replies,
// each through the same use-case as the page's annotation commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/record.hpp"
#include "core/annotations.hpp"

namespace quorvel::mcp {

// Declared but not included: a function can be declared with an incomplete return type, so a file
// that calls annotations_tool_router() must include mcp/router.hpp itself.
class Router;

namespace annotations {

namespace json = quorvel::core::json;

// Shared by the structs that take an id, so that the tools describe it in the same words. Both
// texts name list_pull_request_annotations, where the ids come from, and must follow it if it is
// renamed.
inline constexpr std::string_view annotation_id = "The annotation's id, as list_pull_request_annotations gives it.";
inline constexpr std::string_view reply_id =
    "The reply's id, as list_pull_request_annotations gives it in an annotation's `replies`.";

// Names a pull request by repository id and number together, as a number is unique only within its
// repository.
struct PullArgs {
  std::string repository_id;
  std::uint32_t number = 0;
  static constexpr auto describe() {
    return json::record<PullArgs>(
               "",
               json::field<&PullArgs::repository_id>("repositoryId",
                                                     "The repository the PR is on, its id as search_pull_requests "
                                                     "gives it."),
               json::field<&PullArgs::number>("number", "The PR's number: 118 for veskand/quorvel#118."))
        .closed();
  }
};
QV_JSON(PullArgs);

// The lines, side, commit and comment come nested under `annotation`, in the core record, so their
// keys and descriptions are kept there and not repeated here.
struct AnnotateArgs {
  std::string repository_id;
  std::uint32_t number = 0;
  core::annotations::NewAnnotation annotation;
  static constexpr auto describe() {
    return json::record<AnnotateArgs>(
               "",
               json::field<&AnnotateArgs::repository_id>("repositoryId",
                                                         "The repository the PR is on, its id as "
                                                         "search_pull_requests gives it."),
               json::field<&AnnotateArgs::number>("number", "The PR's number: 118 for veskand/quorvel#118."),
               json::field<&AnnotateArgs::annotation>("annotation", "The lines, and the comment on them, if any."))
        .closed();
  }
};
QV_JSON(AnnotateArgs);

// `body` is optional because null has a meaning of its own: the comment goes and the highlight
// stays. ReplyArgs and EditReplyArgs take a plain string instead, as a reply must have a text.
struct CommentArgs {
  std::string annotation;
  std::optional<std::string> body;
  static constexpr auto describe() {
    return json::record<CommentArgs>(
               "", json::field<&CommentArgs::annotation>("annotation", annotation_id),
               json::field<&CommentArgs::body>(
                   "body", "Its new comment, in markdown, up to 10,000 characters; null to only highlight its lines."))
        .closed();
  }
};
QV_JSON(CommentArgs);

// One tool works both ways, so `resolved` states the wanted result and does not toggle: sending
// true twice asks for the same thing.
struct ResolveArgs {
  std::string annotation;
  bool resolved = false;
  static constexpr auto describe() {
    return json::record<ResolveArgs>(
               "", json::field<&ResolveArgs::annotation>("annotation", annotation_id),
               json::field<&ResolveArgs::resolved>("resolved", "True to resolve it, false to open it again."))
        .closed();
  }
};
QV_JSON(ResolveArgs);

// Carries the id alone, for removal, which takes the whole thread with it.
struct AnnotationArgs {
  std::string annotation;
  static constexpr auto describe() {
    return json::record<AnnotationArgs>("", json::field<&AnnotationArgs::annotation>("annotation", annotation_id))
        .closed();
  }
};
QV_JSON(AnnotationArgs);

struct ReplyArgs {
  std::string annotation;
  std::string body;
  static constexpr auto describe() {
    return json::record<ReplyArgs>(
               "", json::field<&ReplyArgs::annotation>("annotation", annotation_id),
               json::field<&ReplyArgs::body>("body", "The reply, in markdown, 1 to 10,000 characters."))
        .closed();
  }
};
QV_JSON(ReplyArgs);

// Names the reply by its own id; the annotation it stands under is not asked for.
struct EditReplyArgs {
  std::string reply;
  std::string body;
  static constexpr auto describe() {
    return json::record<EditReplyArgs>(
               "", json::field<&EditReplyArgs::reply>("reply", reply_id),
               json::field<&EditReplyArgs::body>("body", "Its new text, in markdown, 1 to 10,000 characters."))
        .closed();
  }
};
QV_JSON(EditReplyArgs);

// Kept apart from EditReplyArgs so that removing a reply does not ask for a `body`.
struct ReplyIdArgs {
  std::string reply;
  static constexpr auto describe() {
    return json::record<ReplyIdArgs>("", json::field<&ReplyIdArgs::reply>("reply", reply_id)).closed();
  }
};
QV_JSON(ReplyIdArgs);

}  // namespace annotations

// The eight annotation tools, in their order.
Router annotations_tool_router();

}  // namespace quorvel::mcp
