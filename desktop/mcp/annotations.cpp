/*
 * Binds the eight annotation tools to the state::Annotations service and defines the JSON codecs
 * of their arguments. A call's arguments are read into one of the structs from the header, and the
 * row's member pointers then pick out the values passed to the service method. What the method
 * returns becomes the answer, except in the two removing rows, which answer as `Removed`.
 */
#include "mcp/annotations.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/annotations.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/annotations.hpp"

namespace quorvel::mcp {

namespace annotations {
// Each line pairs with the QV_JSON line under the same struct in the header, so a struct added
// there gets its line here, inside the same namespace.
QV_JSON_DEFINE(PullArgs)
QV_JSON_DEFINE(AnnotateArgs)
QV_JSON_DEFINE(CommentArgs)
QV_JSON_DEFINE(ResolveArgs)
QV_JSON_DEFINE(AnnotationArgs)
QV_JSON_DEFINE(ReplyArgs)
QV_JSON_DEFINE(EditReplyArgs)
QV_JSON_DEFINE(ReplyIdArgs)
}  // namespace annotations

namespace {

using namespace annotations;
namespace records = quorvel::core::annotations;

}  // namespace

// The rows hand the values on as read: no trimming, no defaults, no checks of their own.
Router annotations_tool_router() {
  // The member pointers follow the order of the service method's parameters, not of the JSON keys.
  // Take care with the rows that pass two strings, such as reply_to_annotation: `annotation` and
  // `body` have the same type, so swapping them could compile and send the text as the id. The
  // descriptions also lean on other tools: `commit` is explained by the `headSha` and `baseSha` of
  // list_pull_request_files, so renaming those means editing the text here.
  return Router{
      tool("list_pull_request_annotations",
           "The annotations on a pull request's lines (by its `repositoryId` and `number`), oldest first: lines of a "
           "changed file the org's members highlighted, each with its `path`, `side` (\"head\": lines after the "
           "change, numbered as the head reads; \"base\": lines taken out, numbered as the base reads), `startLine` "
           "and `endLine`, the `commit` it was made at (outdated once the PR's head or base moved past it), its "
           "`body` (a comment, or null when only highlighted), who made it, whether and by whom it is resolved, and "
           "its thread's `replies`, oldest first. They stay in Quorvel, never on GitHub.",
           call<&state::Annotations::annotations, &PullArgs::repository_id, &PullArgs::number>),
      tool("annotate_pull_request",
           "Highlights lines of a pull request's changed file (by its `repositoryId` and `number`), with a comment "
           "in markdown or none, as the user: its `path`, `side` (\"head\" for lines after the change, \"base\" for "
           "lines taken out), `startLine` to `endLine` (at most 1,000 lines) and the `commit` that side is at now "
           "(list_pull_request_files' `headSha` for \"head\", `baseSha` for \"base\"). The whole org sees it; it is "
           "never posted to GitHub. Only when the user asks. Returns the annotation.",
           call<&state::Annotations::annotate, &AnnotateArgs::repository_id, &AnnotateArgs::number,
                &AnnotateArgs::annotation>),
      tool("edit_annotation",
           "Puts a new comment (markdown) in place of an annotation's, or none (`body` null) to only highlight its "
           "lines: the user's own annotations only. Returns the annotation, with its replies.",
           call<&state::Annotations::edit_annotation, &CommentArgs::annotation, &CommentArgs::body>),
      tool("resolve_annotation",
           "Resolves an annotation's thread (`resolved` true), or opens it again (false): any member's. Returns the "
           "annotation, with who resolved it and when.",
           call<&state::Annotations::resolve_annotation, &ResolveArgs::annotation, &ResolveArgs::resolved>),
      tool("remove_annotation",
           "Removes an annotation and every reply in its thread: the user's own, or as an admin anyone's. Only when "
           "the user asks.",
           call<&state::Annotations::remove_annotation, &AnnotationArgs::annotation>, as<Removed>),
      tool("reply_to_annotation",
           "Replies under an annotation, in its thread, as the user: markdown, 1 to 10,000 characters. Only when the "
           "user asks. Returns the reply.",
           call<&state::Annotations::reply_to_annotation, &ReplyArgs::annotation, &ReplyArgs::body>),
      tool("edit_annotation_reply",
           "Puts a new text (markdown) in place of a reply under an annotation: the user's own replies only. Returns "
           "the reply.",
           call<&state::Annotations::edit_annotation_reply, &EditReplyArgs::reply, &EditReplyArgs::body>),
      tool("remove_annotation_reply",
           "Removes a reply under an annotation: the user's own, or as an admin anyone's. Only when the user asks.",
           call<&state::Annotations::remove_annotation_reply, &ReplyIdArgs::reply>, as<Removed>),
  };
}

}  // namespace quorvel::mcp
