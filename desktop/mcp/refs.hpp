/*
 * Each argument record describes itself: describe() ties its members to JSON keys with the texts
 * the assistant reads, and closed() makes any other key an error instead of ignoring it. A
 * std::optional member may be left out of a call, while a plain one must be given. The handlers
 * and bindings in refs.cpp read these members once the arguments are decoded.
 */
#pragma once
// The ref tools: how the assistant lists, reads, saves, notes, tags and removes the org's refs,
// each through the same use-case as the page's ref commands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/refs.hpp"

namespace quorvel::mcp {

// A forward declaration is enough to declare a function returning a Router; code that calls it
// needs router.hpp for the whole type.
class Router;

namespace refs {

namespace json = quorvel::core::json;

// A page's size when the assistant names none.
inline constexpr std::uint32_t page_default = 50;

// With every member empty, it asks for the first page of all refs. A key given as null reads as
// left out.
struct RefsArgs {
  // Takes the written names in the description: `linkedin-post` is read, while `post` is refused.
  std::optional<core::refs::Kind> kind;
  std::optional<std::string> tag;
  std::optional<std::string> urn;
  std::optional<std::string> search;
  // Named `cursor` to the assistant though the API's query calls it `from`; a `from` given to
  // list_refs is refused as an unknown key.
  std::optional<std::string> cursor;
  // The type sets the only bound at decoding: 4294967296, one past the largest 32-bit value, is
  // refused, while 0 and 1000 are read and brought within range later.
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<RefsArgs>(
               "",
               json::field<&RefsArgs::kind>("kind",
                                            "Only LinkedIn posts (`linkedin-post`), links (`link`), texts (`text`) or "
                                            "files (`file`).")
                   .or_default(),
               json::field<&RefsArgs::tag>("tag", "Only those with this content tag (an id from list_content_tags).")
                   .or_default(),
               json::field<&RefsArgs::urn>("urn", "Only the LinkedIn post of this URN: whether it is saved already.")
                   .or_default(),
               json::field<&RefsArgs::search>("search",
                                              "Only those holding every one of these words in their text, title, site, "
                                              "author, note,\naddress or source.")
                   .or_default(),
               json::field<&RefsArgs::cursor>("cursor", "The previous page's `next`, for the page after it.")
                   .or_default(),
               json::field<&RefsArgs::limit>("limit", "How many refs, 1 to 100; 50 when not given.").or_default())
        .closed();
  }
};
QV_JSON(RefsArgs);

// Shared by get_ref and remove_ref, which therefore publish the same input schema; a member added
// for one would show in both.
struct RefArgs {
  std::string ref_id;
  static constexpr auto describe() {
    return json::record<RefArgs>("", json::field<&RefArgs::ref_id>("refId", "The ref's id, from list_refs.")).closed();
  }
};
QV_JSON(RefArgs);

struct ReadRefArgs {
  std::string ref_id;
  // Unsigned and whole, so -1 and 2.5 fail at decoding. A start past the end is no error: 9 in a
  // page of 5 characters gives empty text and a null `next`.
  std::optional<std::uint64_t> from;
  static constexpr auto describe() {
    return json::record<ReadRefArgs>(
               "", json::field<&ReadRefArgs::ref_id>("refId", "The link ref's id, from list_refs."),
               json::field<&ReadRefArgs::from>("from",
                                               "The character to read from: 0 (when left out) for the start, a part's "
                                               "`next` for the\npart after it.")
                   .or_default())
        .closed();
  }
};
QV_JSON(ReadRefArgs);

// Each text has three cases: left out keeps the old value, "" takes it off, and anything else
// replaces it. The note is not among them, and a `note` key is refused here, as set_ref_note
// writes it.
struct UpdateRefArgs {
  std::string ref_id;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;
  static constexpr auto describe() {
    return json::record<UpdateRefArgs>(
               "", json::field<&UpdateRefArgs::ref_id>("refId", "The file ref's id, from list_refs or add_refs."),
               json::field<&UpdateRefArgs::title>("title",
                                                  "What it is, replacing what it said: \"Veskand's pricing page\"; \"\" "
                                                  "takes it off, left out\nkeeps it.")
                   .or_default(),
               json::field<&UpdateRefArgs::url>("url",
                                                "An address it goes with (the post, the blog page): \"https://…\"; \"\" "
                                                "takes it off, left out\nkeeps it.")
                   .or_default(),
               json::field<&UpdateRefArgs::source>("source",
                                                   "Where it comes from: \"Veskand's blog\"; \"\" takes it off, left out "
                                                   "keeps it.")
                   .or_default())
        .closed();
  }
};
QV_JSON(UpdateRefArgs);

struct RefNoteArgs {
  std::string ref_id;
  // Left out, it counts as null and so takes the note off, unlike update_ref, where a text left
  // out is kept.
  std::optional<std::string> note;
  static constexpr auto describe() {
    return json::record<RefNoteArgs>(
               "", json::field<&RefNoteArgs::ref_id>("refId", "The ref's id, from list_refs."),
               json::field<&RefNoteArgs::note>("note", "The note, replacing any before it; null or blank takes it off."))
        .closed();
  }
};
QV_JSON(RefNoteArgs);

struct TagRefArgs {
  std::string ref_id;
  // Not optional on purpose of the call: the list replaces every tag, so a missing or null
  // `tagIds` is refused, and only an explicit [] clears them.
  std::vector<std::string> tag_ids;
  static constexpr auto describe() {
    return json::record<TagRefArgs>(
               "", json::field<&TagRefArgs::ref_id>("refId", "The ref's id, from list_refs."),
               json::field<&TagRefArgs::tag_ids>("tagIds",
                                                 "All its content tags from now on, by id (from list_content_tags); [] "
                                                 "takes them all off."))
        .closed();
  }
};
QV_JSON(TagRefArgs);

}  // namespace refs

// The eight ref tools, in their order.
Router refs_tool_router();

}  // namespace quorvel::mcp
