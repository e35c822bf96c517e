/*
 * Builds the router of the ref tools, whose calls all end in state::Refs, the service taken from
 * the server's app state. Most entries bind a service method straight through `call`, which names
 * the argument members to pass as its parameters. list_refs and update_ref go through coroutines
 * of their own instead, since each first gathers several arguments into one record, a filter or a
 * change. The JSON definitions of the argument records stand first, in the namespace that declares
 * them.
 */
#include "mcp/refs.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/refs.hpp"

namespace quorvel::mcp {

namespace refs {
// One definition for each record that refs.hpp declares with QV_JSON. add_refs has none here, as
// it reads the core record RefsToAdd whole.
QV_JSON_DEFINE(RefsArgs)
QV_JSON_DEFINE(RefArgs)
QV_JSON_DEFINE(ReadRefArgs)
QV_JSON_DEFINE(UpdateRefArgs)
QV_JSON_DEFINE(RefNoteArgs)
QV_JSON_DEFINE(TagRefArgs)
}  // namespace refs

namespace {

using namespace refs;
namespace records = quorvel::core::refs;

// Needs a server with a state. state() can be null, but take_call then answers these tools with
// the signed-out refusal before any handler starts.
state::Refs& refs_of(Server& server) { return server.state()->service<state::Refs>(); }

// Takes its arguments by value, so the coroutine's frame owns the strings while the service's
// answer is awaited, whatever the caller does with its own copy.
Task<records::RefPage> list_refs(Server& server, RefsArgs args) {
  // Holds only what narrows the list. The cursor and the limit choose a page of it, so they go to
  // the service separately.
  records::RefFilter filter{.kind = args.kind,
                            .tag = std::move(args.tag),
                            .urn = std::move(args.urn),
                            .search = std::move(args.search)};
  // Only a missing limit is settled here, as 50. A given one passes unchanged, 0 and 1000
  // included, and is brought within 1 to 100 further on, before the request is sent.
  co_return co_await refs_of(server).list(std::move(filter), std::move(args.cursor), args.limit.value_or(page_default));
}

// Keeps the difference between a text left out and an empty one: the optionals move over as they
// are, so nullopt still means keep and "" still means take off. Turning a missing one into ""
// would erase what the ref says.
Task<records::Ref> update_ref(Server& server, UpdateRefArgs args) {
  records::RefChange change{.title = std::move(args.title), .url = std::move(args.url), .source = std::move(args.source)};
  // Each member of `args` is moved from once, the id here and the three texts above, so nothing
  // may read `args` after this.
  co_return co_await refs_of(server).update(std::move(args.ref_id), std::move(change));
}

// The pieces join with nothing between them, so each must carry its own space or punctuation at
// the seam: the quoted "reposted this" example runs straight into "; null for none". The golden
// listing test pins the joined text, so a change of wording must be made there too.
constexpr std::string_view add_refs_description =
    "Saves refs for the org, up to 50 at once, of any kind: LinkedIn posts of any author (a lead, a company, "
    "anyone), captured whole from a page the user sent from Chrome (`posts`, each `{ post, note }`: read the page "
    "with the page tools, grep_page and read_page_html finding each part in its HTML, and give the post's `urn` "
    "(its article's data-urn, \"urn:li:activity:…\"), `url` (its own page: "
    "\"https://www.linkedin.com/feed/update/urn:li:activity:7517177661505503232/\""
    "), `author` (`name`, `url` of their profile or company page, `pictureUrl`, `headline`: the line under their "
    "name), `context` (the line above it, "
    "\"Veskand reposted this\""
    "; null for none), `text` (its words whole, lines kept: LinkedIn draws all of it and only clamps it on screen), "
    "`media` in its order (each photo `{kind: image, url, alt}` by its full "
    "media.licdn.com"
    " address, a video `{kind: video, coverUrl}` by its cover, a document `{kind: document, title}`), `counts` "
    "(reactions, comments, reposts as shown; null for none shown), `posted` (about when: `at` in milliseconds and "
    "the `precision` it was rounded to, \"2d\" a day; null when unknown) and `pageUrl` (the page you read it on); "
    "the app copies each of its pictures into the org's library, as a reference, so the ref keeps them once "
    "LinkedIn's links expire (the returned media carry their `assetId`s; a video is kept by its cover, as LinkedIn "
    "streams it; the author's picture is never copied)), leads' activities by id (from get_activity: a post saved "
    "as itself, a comment or reaction as the post it was on, a comment its note when none is given), web pages by "
    "address (the app fetches and reads each: its title, site, picture, description and text, kept to read again; "
    "one that can't be reached refuses them all, with why), texts (a quote or a thought, with where it comes from "
    "if said), and files: an image the user sent you in this chat by its `imageId` (each message lists the ids of "
    "the images sent with it; the app adds it to the library as someone else's, a `reference`), or a file of the "
    "library of any kind (an image, a video, a PDF) by its `assetId`, each with what the user says of it: `title` "
    "(what it is), `url` (an address it goes with) and `source` (where it comes from). Each may have a `note`: why "
    "it is saved, what to take from it. `tagIds` puts content tags on all of them. One saved already (a post by its "
    "URN, a link by its address, a file by its asset) is brought up to date and keeps its tags and its pictures' "
    "copies. Returns the refs saved, the posts first, then the rest in the order given. Only what the user asks to "
    "keep.";

}  // namespace

// Pointers to members say where each parameter comes from: get_ref passes RefArgs::ref_id, and
// read_ref passes 0 as the start when `from` is left out. add_refs hands over its whole record and
// a fixed Asker::assistant, which the caller has no argument to change; that value matters, as
// links into the local network are refused for the assistant. The descriptions name other tools as
// the source of ids, so renaming a tool means changing these texts and those of the argument
// records as well.
Router refs_tool_router() {
  return Router{
      tool("list_refs",
           "A page of the org's refs, what its members saved to learn from for their own posts, the latest saved "
           "first. Each has a `kind`: `linkedin-post` (anyone's post, captured from a page the user sent or saved from "
           "a lead's activity: author, text, media (each picture's copy in the library as its `assetId`, null for "
           "none), counts, when posted, and `activityId` when it came from one), `link` (a web page: its `title`, "
           "`site`, `imageUrl`, `text` its description, and `pageLength`, how much of its page was kept to read with "
           "read_ref), `text` (a quote or a thought, `url` where it comes from if said) or `file` (a file of the "
           "library, `assetId`, of any kind: `file` says its `name`, `kind` (image, video or file), type and size, "
           "and an image is looked at with view_asset; its `title`, what it is; `url`, an address it goes with; and "
           "`source`, where it comes from, each as the user said it). Each has one `note` (why it was saved, what to "
           "take from it) and its content `tags`. Keep to a kind, a tag, a post's `urn`, or words; page with `cursor` "
           "set to the previous page's `next`. Refs are not activities: they are references, never answered.",
           &list_refs),
      tool("get_ref", "One ref of the org's, by its id (from list_refs, or an idea's refIds), as list_refs shows it.",
           call<&state::Refs::ref, &RefArgs::ref_id>),
      tool("read_ref",
           "Reads the page a link ref was saved with, as text (Markdown), 40,000 characters at a time: `text` from "
           "character `from` on, of `total`, and `next`, where the next part starts (null after the last); call "
           "again with `from` set to it to read on. Only a link with `pageLength` has a page kept; a post's or a "
           "text's words are in list_refs, and a file's image is looked at with view_asset.",
           call<&state::Refs::read, &ReadRefArgs::ref_id, or_else<&ReadRefArgs::from, 0>>),
      tool("add_refs", std::string(add_refs_description),
           call<&state::Refs::add, whole<records::RefsToAdd>, fixed<knowledge::Asker::assistant>>, as<records::Refs>),
      tool("update_ref",
           "Changes what a file ref (by its id from list_refs or add_refs) says: its `title` (what it is), `url` (an "
           "address it goes with) and `source` (where it comes from). Each given replaces what it had, \"\" takes it "
           "off, and one left out keeps it. A post, a link and a text are as they were saved: only a file's change. "
           "Returns the ref. Only what the user asks you to write.",
           &update_ref),
      tool("set_ref_note",
           "Writes the note on a ref (by its id from list_refs): why it was saved, what to take from it for the org's "
           "own posts. Replaces any note before it; null or blank takes it off. Returns the ref. Only what the user "
           "asks you to write.",
           call<&state::Refs::set_note, &RefNoteArgs::ref_id, &RefNoteArgs::note>),
      tool("tag_ref",
           "Gives a ref (by its id from list_refs) these content tags (ids from list_content_tags), in place of those "
           "it had; [] takes them all off. Returns the ref.",
           call<&state::Refs::tag, &TagRefArgs::ref_id, &TagRefArgs::tag_ids>),
      tool("remove_ref",
           "Removes a ref (by its id from list_refs) for every member, a link's page with it (a file's file stays in "
           "the library); removed is false when there was none. Only when the user asks.",
           call<&state::Refs::remove, &RefArgs::ref_id>, as<Removed>),
  };
}

}  // namespace quorvel::mcp
