/*
 * Declares the records through which refs are saved, listed, changed and read, each a plain struct
 * with a describe() that ties its fields to JSON names and explains them. A save comes in as
 * RefsToAdd, whose items name posts, activities, pages, texts or files; what is saved goes out as
 * Ref, alone in a list or by pages. A link's stored text travels apart from its Ref, as a KeptPage
 * that page_part cuts into PagePart pieces. The two functions at the end work on these records and
 * hold no state.
 */
#pragma once
// Refs: what members saved to learn from for their own posts (anyone's LinkedIn post, a web page,
// a quote or a thought, a file of the library), and the parts a saved post carries.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/assets/kind.hpp"
#include "core/ideas.hpp"
#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::refs {

// The zero value is linkedin_post, so a Kind{} that nobody set reads as a post. Where "no kind"
// has to be told apart, as in RefFilter, the field is an optional.
enum class Kind : std::uint8_t { linkedin_post, link, text, file };
// A free function, since an enum can have no members; its unnamed argument serves to choose the
// overload by type. The words are spelled out because they can differ from the enumerators:
// linkedin_post is "linkedin-post" in JSON, with a hyphen. A new enumerator needs its word here as
// well.
constexpr auto describe(Kind) {
  using enum Kind;
  return json::enumeration<Kind>("", json::word(linkedin_post, "linkedin-post"), json::word(link, "link"),
                                 json::word(text, "text"), json::word(file, "file"));
}
// Goes with QV_JSON_DEFINE(Kind) in refs.cpp. The other types marked this way have their line
// there too, so a type added here needs both.
QV_JSON(Kind);

// A page read at 1792000000000 that shows "2d" gives an `at` of 1791827200000, two times 86400000
// earlier, and a precision of 86400000. The true time is thus known to about a day, and two posts
// whose `at` differ by less than their precision can't be put in order for certain. The default
// precision of 0 is not a usable value: check_post_urn refuses a post that carries it.
struct Posted {
  std::int64_t at = 0;
  std::int64_t precision = 0;

  static constexpr auto describe() {
    return json::record<Posted>(
               "About when a post was posted, as precise as the page said it: a page that shows \"2d\", read at "
               "10:00, gives `at` two days before 10:00 and `precision` 86400000 (a day), all in milliseconds.",
               json::field<&Posted::at>("at", "The instant the page's relative time points to, in milliseconds."),
               json::field<&Posted::precision>("precision",
                                               "The unit that time is rounded to, in milliseconds (86400000 for a "
                                               "day); above 0."))
        .closed();
  }
};
QV_JSON(Posted);

// An empty count means the page showed none, which is not the same as a stored 0. A post showing
// 14 comments and nothing else has comments at 14 and the other two empty, so code that adds or
// compares counts has to decide what an empty one stands for before reading it.
struct Counts {
  std::optional<std::int64_t> reactions;
  std::optional<std::int64_t> comments;
  std::optional<std::int64_t> reposts;

  static constexpr auto describe() {
    return json::record<Counts>(
               "How many reacted, commented and reposted, as the page counted them; each `None` when the page "
               "showed no count, as LinkedIn hides a zero.",
               json::field<&Counts::reactions>("reactions", "How many reacted."),
               json::field<&Counts::comments>("comments", "How many commented."),
               json::field<&Counts::reposts>("reposts", "How many reposted."))
        .closed();
  }
};
QV_JSON(Counts);

// With all four fields optional, a default Author is the valid way to say that nothing is known.
// Ref and Post hold it by value, so there is no absent author to test for: look at the fields
// instead. Unlike Image it has no asset id, because the picture stays a link.
struct Author {
  std::optional<std::string> name;
  std::optional<std::string> url;
  std::optional<std::string> picture_url;
  std::optional<std::string> headline;

  static constexpr auto describe() {
    return json::record<Author>(
               "Who wrote a post, as the page names them; any of it unknown.\n\n```json\n"
               R"({ "name": "Veskand", "url": "https://www.linkedin.com/company/veskand/posts",)"
               "\n"
               R"(  "pictureUrl": "https://media.licdn.com/dms/image/…", "headline": "5,818 followers" })"
               "\n```\n\n"
               "Their picture is stored only as LinkedIn's link to it, never copied into the org's library, which "
               "holds the org's own content, as a post's own pictures (`Media`) are.",
               json::field<&Author::name>("name", "Their name, as the page writes it."),
               json::field<&Author::url>("url", "Their profile or company page."),
               json::field<&Author::picture_url>("pictureUrl", "LinkedIn's link to their picture."),
               json::field<&Author::headline>("headline",
                                              "The line under their name: a person's headline, a company's "
                                              "followers."))
        .closed();
  }
};
QV_JSON(Author);

// Image, Video and Document have no QV_JSON line of their own: they reach JSON as the alternatives
// of Media, which adds the `kind` telling them apart. Here `url` is the one field that is not
// optional, while `asset_id` stays empty until there is a copy to show in its place.
struct Image {
  std::string url;
  std::optional<std::string> alt;
  std::optional<std::string> asset_id;
  static constexpr auto describe() {
    return json::record<Image>("A photo; `alt` is LinkedIn's description of it, when it gives one.",
                               json::field<&Image::url>("url"), json::field<&Image::alt>("alt"),
                               json::field<&Image::asset_id>("assetId").or_default())
        .closed();
  }
};

// Both fields may be empty at once, and the value still says that the post shows a video. As the
// video itself is not stored, `asset_id` names the copy of its cover.
struct Video {
  std::optional<std::string> cover_url;
  std::optional<std::string> asset_id;
  static constexpr auto describe() {
    return json::record<Video>(
               "A video, by its cover; `coverUrl` is `None` when the page had not drawn it yet. The video itself is "
               "not stored: LinkedIn streams it, and there is no file to fetch.",
               json::field<&Video::cover_url>("coverUrl"), json::field<&Video::asset_id>("assetId").or_default())
        .closed();
  }
};

// Kept as a struct around one optional so that a document without a title still counts as media of
// its kind. It has no asset id, so no copy of its pages can be recorded here.
struct Document {
  std::optional<std::string> title;
  static constexpr auto describe() {
    return json::record<Document>("A document (a carousel of pages), by its title; null when it shows none.",
                                  json::field<&Document::title>("title"))
        .closed();
  }
};

// Takes over the variant's constructors, so an Image, Video or Document converts straight into a
// Media and can be put in a `media` list as it is. A default Media holds the first alternative, an
// Image with an empty url, so the order of the alternatives matters to code that makes one without
// a value.
struct Media : std::variant<Image, Video, Document> {
  using variant::variant;
  // The member `kind` chooses the alternative: { "kind": "document", "title": "Swipe" } stands for
  // a Document titled "Swipe". The alternative's own members sit beside `kind` in the same object,
  // so none of them may use that name. A new alternative has to be added both to the variant and
  // to the json::kind list below.
  static constexpr auto describe() {
    return json::tagged<Media>(
        "kind",
        "What a post shows besides its text, as the page showed it.\n\n```json\n"
        R"({ "kind": "image", "url": "https://media.licdn.com/dms/image/…", "alt": "graphical user interface", "assetId": "…" })"
        "\n"
        R"({ "kind": "video", "coverUrl": "https://media.licdn.com/dms/image/…", "assetId": null })"
        "\n"
        R"({ "kind": "document", "title": "Swipe" })"
        "\n```\n\n"
        "LinkedIn's image links are signed and stop working after a few weeks, so a post saved as a ref has a copy "
        "of each picture made in the org's library (`assetId`, a `reference` asset), which shows in its place; "
        "`assetId` is `None` for a picture whose copy failed, or that was saved before copies were made.",
        json::kind<Image>("image"), json::kind<Video>("video"), json::kind<Document>("document"));
  }
};
QV_JSON(Media);

// Describes the file without naming it: the id to fetch it by is Ref's `asset_id`, beside this
// record.
struct RefFile {
  std::string name;
  // Written with its namespace on purpose: a bare Kind here would be the kind of a ref, whose
  // words include "file", not the kind of file the library holds, such as "image".
  assets::Kind kind{};
  std::string mime;
  std::int64_t bytes = 0;

  static constexpr auto describe() {
    return json::record<RefFile>(
               "A file ref's file, as the library holds it: its name, what it is, its type and its size.\n\n```json\n"
               R"({ "name": "pricing.png", "kind": "image", "mime": "image/png", "bytes": 48213 })"
               "\n```",
               json::field<&RefFile::name>("name", "The file's name."),
               json::field<&RefFile::kind>("kind", "What the file is."),
               json::field<&RefFile::mime>("mime", "Its media type."),
               json::field<&RefFile::bytes>("bytes", "Its size in bytes."))
        .closed();
  }
};
QV_JSON(RefFile);

// One flat record serves all four kinds, and `kind` says how to read the rest. Nothing in the type
// keeps a link from carrying a urn or a text from carrying a file, so code that fills a Ref has to
// leave the other kinds' fields empty, and code that reads one should look at `kind` first.
struct Ref {
  std::string id;
  Kind kind{};
  std::optional<std::string> urn;
  // Its meaning turns on `kind`: the post's page, the link itself, where a text comes from, or an
  // address that goes with a file. For the last two it may be missing, so it can't serve as a key
  // for every ref.
  std::optional<std::string> url;
  std::optional<std::string> asset_id;
  std::optional<RefFile> file;
  std::optional<std::string> source;
  Author author;
  std::optional<std::string> context;
  // For a link this is the short description, not the page's stored text, which is read in parts
  // and shows here as no more than its `page_length`.
  std::optional<std::string> text;
  std::vector<Media> media;
  Counts counts;
  std::optional<Posted> posted;
  std::optional<std::string> title;
  std::optional<std::string> site;
  std::optional<std::string> image_url;
  // Counted in characters, as PagePart counts, so it tells beforehand how many parts a page takes:
  // 12400 fits in one, 100000 takes three, starting at 0, 40000 and 80000. Empty means there is no
  // stored text to ask for.
  std::optional<std::int64_t> page_length;
  std::optional<std::string> page_url;
  std::optional<std::string> activity_id;
  std::optional<std::string> note;
  std::vector<ideas::ContentTag> tags;
  std::string saved_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // Ties each field to its JSON name by hand, since the two are spelled differently: `page_length`
  // is "pageLength". A field added to the struct has no JSON name until it gets a line here, and a
  // changed name or text alters what readers of the JSON or its description see.
  static constexpr auto describe() {
    return json::record<Ref>(
        "A ref of any kind, as the API answers it: what only a post has is empty for a link or a text, and what "
        "only a link has is empty for the other kinds.\n\n```json\n"
        R"({ "id": "…", "kind": "linkedin-post", "urn": "urn:li:activity:7254391836542640128",)"
        "\n"
        R"(  "url": "https://www.linkedin.com/feed/update/urn:li:activity:7254391836542640128/", "assetId": null,)"
        "\n"
        R"(  "file": null, "source": null,)"
        "\n"
        R"(  "author": { "name": "Ada Lovelace", "url": "https://www.linkedin.com/in/ada", "pictureUrl": null, "headline": "CTO" },)"
        "\n"
        R"(  "context": "Grace Hopper commented on this", "text": "We hire slowly, and here is why…", "media": [],)"
        "\n"
        R"(  "counts": { "reactions": 120, "comments": 14, "reposts": null }, "posted": null,)"
        "\n"
        R"(  "title": null, "site": null, "imageUrl": null, "pageLength": null, "pageUrl": null, "activityId": "…",)"
        "\n"
        R"(  "note": "Grace: \"the best hires took us three months\"",)"
        "\n"
        R"(  "tags": [{ "id": "…", "name": "Hiring", "createdAt": 1791000000000 }], "savedBy": "…",)"
        "\n"
        R"(  "createdAt": 1791000000000, "updatedAt": 1791000000000 })"
        "\n```\n\n"
        "A link has its `url`, its description as `text`, `title`, `site`, `imageUrl` and a `pageLength` such as "
        "12400; a text has its words as `text` and its source, if said, as `url`; a file has `assetId`, `file`, a "
        "`title` saying what it is, a related `url` if said, and a `source` if said.",
        json::field<&Ref::id>("id", "Its id."), json::field<&Ref::kind>("kind", "What it is."),
        json::field<&Ref::urn>("urn", "A post's URN; `None` for a link, a text or a file."),
        json::field<&Ref::url>("url",
                               "A post's own page, a link's page, where a text comes from, or an address a file "
                               "goes with; `None` if not said."),
        json::field<&Ref::asset_id>("assetId",
                                    "A file's, in the org's library (its purpose `reference`); `None` for any other "
                                    "kind."),
        json::field<&Ref::file>("file", "A file's file: its name, kind, type and size; `None` for any other kind."),
        json::field<&Ref::source>("source",
                                  "Where a file comes from, as the user says it (a blog, a person on LinkedIn); "
                                  "`None` if not said, and for any other kind."),
        json::field<&Ref::author>("author", "A post's author; all `None` for a link or a text."),
        json::field<&Ref::context>("context",
                                   "Why a page showed a post (the line above it, telling who reposted it), or which "
                                   "lead did what with it (commented on it, for one)."),
        json::field<&Ref::text>("text", "A post's words, a link's description, a text's words."),
        json::field<&Ref::media>("media",
                                 "What a post shows besides its text, in the page's order; empty for the other "
                                 "kinds."),
        json::field<&Ref::counts>("counts", "A post's counts."),
        json::field<&Ref::posted>("posted", "About when a post was posted."),
        json::field<&Ref::title>("title",
                                 "A link's page's title, as the page names itself; a file's title, what the file is "
                                 "as the user says it."),
        json::field<&Ref::site>("site", "A link's site, as its page names itself."),
        json::field<&Ref::image_url>("imageUrl", "A link's picture, as its page names it."),
        json::field<&Ref::page_length>("pageLength",
                                       "How many characters of a link's page were stored as text, to read again; "
                                       "`None` when none could be."),
        json::field<&Ref::page_url>("pageUrl",
                                    "The page the extension last saved a post from; `None` for one saved otherwise."),
        json::field<&Ref::activity_id>("activityId",
                                       "The lead's activity a post was saved from; `None` for one saved otherwise, "
                                       "or once the activity is gone."),
        json::field<&Ref::note>("note", "Why it was saved, what to take from it: one note, the org's."),
        json::field<&Ref::tags>("tags", "Its content tags, by name."),
        json::field<&Ref::saved_by>("savedBy", "The member who saved it first."),
        json::field<&Ref::created_at>("createdAt", "When it was first saved, in milliseconds."),
        json::field<&Ref::updated_at>("updatedAt",
                                      "When it was last brought up to date: saved again, or a page showed it again."));
  }
};
QV_JSON(Ref);

// Holds what can be read off the page, before anything is saved: no id, saver, tags or times of
// saving, which belong to Ref. The reason for saving is kept apart too, in PostToAdd. `urn`, `url`
// and `page_url` are plain strings because a post has all three, while Ref makes them optional for
// the kinds that have none.
struct Post {
  std::string urn;
  std::string url;
  Author author;
  std::optional<std::string> context;
  std::optional<std::string> text;
  std::vector<Media> media;
  Counts counts;
  // Empty when the time is unknown, which check_post_urn accepts. Once a value is set, its
  // precision must be above 0 or the post is refused.
  std::optional<Posted> posted;
  std::string page_url;

  static constexpr auto describe() {
    return json::record<Post>(
               "A post as a LinkedIn page shows it, to save as a ref.",
               json::field<&Post::urn>("urn", "Its URN, e.g. `urn:li:activity:7254391836542640128`."),
               json::field<&Post::url>("url", "Its own page on LinkedIn."), json::field<&Post::author>("author"),
               json::field<&Post::context>("context", "Why the page showed it, as the line above it says."),
               json::field<&Post::text>("text", "Its words, lines kept."), json::field<&Post::media>("media"),
               json::field<&Post::counts>("counts"), json::field<&Post::posted>("posted"),
               json::field<&Post::page_url>("pageUrl", "The page it was saved from."))
        .closed();
  }
};
QV_JSON(Post);

// One page of refs, the latest saved first, as the server answers it.
struct RefPage {
  std::vector<Ref> refs;
  // Names the first ref of the page to come, not the last of this one, so asking with it must
  // include that ref. With pages of two over r5, r4, r3, r2, r1, the first page holds r5 and r4
  // and gives r3 here.
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<RefPage>(
        "A page of refs, the latest saved first, and the id of the next page's first; `None` after\nthe last.",
        json::field<&RefPage::refs>("refs", "The page's refs, the latest saved first."),
        json::field<&RefPage::next>("next", "The id of the next page's first ref; null after the last page."));
  }
};
QV_JSON(RefPage);

// The refs a save answers.
struct Refs {
  // Holds the refs of one save in full: unlike RefPage there is no `next` to follow.
  std::vector<Ref> refs;

  static constexpr auto describe() {
    return json::record<Refs>("Refs, as add_refs returns them.", json::field<&Refs::refs>("refs"));
  }
};
QV_JSON(Refs);

// What the ref list is narrowed by; each part left out narrows nothing.
struct RefFilter {
  // Optional because Kind has no value for "any kind": a plain field left alone would be
  // linkedin_post and hide the other three kinds.
  std::optional<Kind> kind;
  // A single tag's id, not its name. For this and the two texts below, an optional holding an
  // empty text is still set, so leave the field empty to drop that condition.
  std::optional<std::string> tag;
  std::optional<std::string> urn;
  std::optional<std::string> search;

  static constexpr auto describe() {
    return json::record<RefFilter>(
               "Which refs: of one kind, with one content tag, the post of one URN, or holding words.",
               json::field<&RefFilter::kind>("kind", "Only refs of this kind."),
               json::field<&RefFilter::tag>("tag", "Only those with this content tag, by id."),
               json::field<&RefFilter::urn>("urn", "Only the LinkedIn post of this URN."),
               json::field<&RefFilter::search>("search", "Only those holding every one of these words."))
        .closed();
  }
};
QV_JSON(RefFilter);

// `id` is the activity's, not that of a post or a ref. The ref made from it is a post even when
// the activity is a comment or a reaction, and keeps the activity in its `activity_id`.
struct NewActivityRef {
  std::string id;
  std::optional<std::string> note;

  static constexpr auto describe() {
    return json::record<NewActivityRef>(
               "A lead's activity to save: a post as itself; a comment or reaction as the post it was on.",
               json::field<&NewActivityRef::id>("id", "The activity's id, as the feed and a lead's activities give it."),
               json::field<&NewActivityRef::note>("note",
                                                  "Why it is saved; for a comment, the comment when none is given.")
                   .or_default())
        .closed();
  }
};
QV_JSON(NewActivityRef);

// Where the words come from goes in `url`, which becomes the ref's `url`. There is no `source` as
// there is for files, so an origin without an address has its place in `note`.
struct NewText {
  std::string text;
  std::optional<std::string> url;
  std::optional<std::string> note;

  static constexpr auto describe() {
    return json::record<NewText>("A quote or a thought to save.", json::field<&NewText::text>("text"),
                                 json::field<&NewText::url>("url", "Where it comes from, if said: \"https://…\".")
                                     .or_default(),
                                 json::field<&NewText::note>("note").or_default())
        .closed();
  }
};
QV_JSON(NewText);

// A web page read for saving as a ref: what it names itself and the text kept of it.
struct NewLink {
  // LinkToAdd asks for a page by its address; this record is the next step, after the page was
  // read. The address is the one field that must have a value, since a page may name no title,
  // site or picture of itself.
  std::string url;
  std::optional<std::string> title;
  std::optional<std::string> site;
  std::optional<std::string> image_url;
  // The two texts go to different places: `description` is the short one that a link's Ref shows
  // as its `text`, while `page` is the long one, of which the Ref tells the length alone.
  std::optional<std::string> description;
  std::optional<std::string> page;
  std::optional<std::string> note;

  static constexpr auto describe() {
    return json::record<NewLink>(
        "A web page read to save as a ref.", json::field<&NewLink::url>("url"), json::field<&NewLink::title>("title"),
        json::field<&NewLink::site>("site"), json::field<&NewLink::image_url>("imageUrl"),
        json::field<&NewLink::description>("description"), json::field<&NewLink::page>("page"),
        json::field<&NewLink::note>("note"));
  }
};
QV_JSON(NewLink);

// A file to save as a ref once it is in the library.
struct NewFile {
  // Not optional, unlike in FileToAdd: by now the file is in the library. An image given there by
  // `image_id` has to be added first, and the id it gets then goes here.
  std::string asset_id;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;
  std::optional<std::string> note;

  static constexpr auto describe() {
    return json::record<NewFile>("A file of the library to save as a ref.", json::field<&NewFile::asset_id>("assetId"),
                                 json::field<&NewFile::title>("title"), json::field<&NewFile::url>("url"),
                                 json::field<&NewFile::source>("source"), json::field<&NewFile::note>("note"));
  }
};
QV_JSON(NewFile);

// Keeps what the page says, in `post`, apart from what the user says, in `note`. In JSON the post
// is therefore an object of its own under "post", and it is that inner record that check_post_urn
// takes.
struct PostToAdd {
  Post post;
  std::optional<std::string> note;

  static constexpr auto describe() {
    return json::record<PostToAdd>(
               "A LinkedIn post to save as a ref, whole, as a page shows it, with why.",
               json::field<&PostToAdd::post>("post",
                                             "The post: its URN, link, author, the line above it, text, media, counts, "
                                             "when it was\nposted, and the page it was read on."),
               json::field<&PostToAdd::note>("note", "Why it is saved, what to take from it.").or_default())
        .closed();
  }
};
QV_JSON(PostToAdd);

struct LinkToAdd {
  std::string url;
  std::optional<std::string> note;

  static constexpr auto describe() {
    return json::record<LinkToAdd>(
               "A web page to save as a ref, by its address.",
               json::field<&LinkToAdd::url>("url",
                                            "Its address: \"https://www.veskand.com/careers\" (\"www.veskand.com/careers\" "
                                            "is read as https)."),
               json::field<&LinkToAdd::note>("note", "Why it is saved, what to take from it.").or_default())
        .closed();
  }
};
QV_JSON(LinkToAdd);

// Two optional ids can be combined in four ways and the rule admits two: `asset_id` alone or
// `image_id` alone. The type can't express that, so the rule is one to test on the values, before
// the image is added to the library.
struct FileToAdd {
  std::optional<std::string> asset_id;
  std::optional<std::string> image_id;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;
  std::optional<std::string> note;

  static constexpr auto describe() {
    return json::record<FileToAdd>(
               "A file to save as a ref, by one of two ids (exactly one): a file of the library, of any kind\n"
               "(`assetId`), or an image the user sent with a chat message (`imageId`, as the message names\n"
               "it), which is added to the library first, as someone else's (its purpose `reference`). With\n"
               "what the user says of it, each part optional. One of the library's saved again is the same\n"
               "ref, brought up to date.",
               json::field<&FileToAdd::asset_id>("assetId", "A file of the library, by its id (from list_assets).")
                   .or_default(),
               json::field<&FileToAdd::image_id>("imageId",
                                                 "An image the user sent with a chat message, by its id (the message "
                                                 "lists them).")
                   .or_default(),
               json::field<&FileToAdd::title>("title",
                                              "What it is: \"Veskand's pricing page\", \"Ada's post on hiring\".")
                   .or_default(),
               json::field<&FileToAdd::url>("url", "An address it goes with: the post, the blog page, \"https://…\".")
                   .or_default(),
               json::field<&FileToAdd::source>("source", "Where it comes from: \"Veskand's blog\", \"Ada on LinkedIn\".")
                   .or_default(),
               json::field<&FileToAdd::note>("note", "Why it is saved, what to take from it.").or_default())
        .closed();
  }
};
QV_JSON(FileToAdd);

// Everything one save takes: at most 50 items over the five lists; the tags go on every ref saved.
struct RefsToAdd {
  // Five lists give four kinds of ref, as `posts` and `activities` both end as LinkedIn posts. The
  // limit of 50 is on their sum, so 30 posts and 20 links fill one save and a further text is too
  // many; the vectors themselves do not hold the limit.
  std::vector<PostToAdd> posts;
  std::vector<NewActivityRef> activities;
  std::vector<LinkToAdd> links;
  std::vector<NewText> texts;
  std::vector<FileToAdd> files;
  // Not one of the five lists, so tags don't count towards the 50. Without any item to save, they
  // have nothing to go on.
  std::vector<std::string> tag_ids;

  static constexpr auto describe() {
    return json::record<RefsToAdd>(
               "Refs to save at once, of every kind.",
               json::field<&RefsToAdd::posts>("posts",
                                              "LinkedIn posts of any author, as a page the user sent from Chrome shows "
                                              "them, read with\nthe page tools; their pictures copied into the library "
                                              "([`AppState::save_ref`]).")
                   .or_default(),
               json::field<&RefsToAdd::activities>("activities",
                                                   "Leads' activities, by id: a post saved as itself; a comment or a "
                                                   "reaction as the post it\nwas on (a comment its note when none is "
                                                   "given).")
                   .or_default(),
               json::field<&RefsToAdd::links>("links",
                                              "Web pages, by address: fetched and read, what they name themselves and "
                                              "their text kept.")
                   .or_default(),
               json::field<&RefsToAdd::texts>("texts", "Quotes or thoughts, with where they come from if said.")
                   .or_default(),
               json::field<&RefsToAdd::files>("files",
                                              "Files: the library's (an image, a video, a PDF…), or images the user "
                                              "sent in a chat, with\nwhat the user says of them.")
                   .or_default(),
               json::field<&RefsToAdd::tag_ids>("tagIds",
                                                "The org's content tags to put on every ref saved, by id (from "
                                                "list_content_tags).")
                   .or_default())
        .closed();
  }
};
QV_JSON(RefsToAdd);

// What a file ref's change sets: a text replaces, the empty text takes off, none keeps.
struct RefChange {
  // Each field has three states, so test has_value() before looking at the text. A title of
  // "Pricing", an empty url and no source set the title, remove the url and leave the source as it
  // was. Reading a field with value_or("") would turn "keep" into "remove".
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> source;

  static constexpr auto describe() {
    return json::record<RefChange>("What a file ref says, changed.", json::field<&RefChange::title>("title"),
                                   json::field<&RefChange::url>("url"), json::field<&RefChange::source>("source"))
        .closed();
  }
};
QV_JSON(RefChange);

// A ref's kept page, as the server answers it.
struct KeptPage {
  // The whole text, not yet cut. Its size() counts bytes, so use page_part's `total` for the
  // length in characters.
  std::string text;

  static constexpr auto describe() {
    return json::record<KeptPage>("A link's kept page.", json::field<&KeptPage::text>("text"));
  }
};
QV_JSON(KeptPage);

// One part of a kept page, counted in characters (scalar values).
struct PagePart {
  std::string text;
  // The start that was asked for, returned unchanged even when it lies past the end; `text` is
  // then empty, `next` has no value, and `total` still tells how long the page is.
  std::uint64_t from = 0;
  std::uint64_t total = 0;
  // Pass it back as `from` until it is empty. Don't work it out from text.size(), which counts
  // bytes and goes wrong at the first character that takes more than one.
  std::optional<std::uint64_t> next;

  static constexpr auto describe() {
    return json::record<PagePart>(
        "A part of a link's page, as text: from character `from` on, of `total`, and where the next\npart starts "
        "(`None` after the last).",
        json::field<&PagePart::text>("text"), json::field<&PagePart::from>("from"),
        json::field<&PagePart::total>("total"), json::field<&PagePart::next>("next"));
  }
};
QV_JSON(PagePart);

// The characters of a kept page from `from` on, at most part_chars of them.
inline constexpr std::uint64_t part_chars = 40'000;
// For a page of 100,000 characters, `from` 0 gives 40,000 of them and a next of 40,000; `from`
// 80,000 gives the last 20,000 and no next. The part owns a copy of its text, so `text` need not
// outlive the call.
PagePart page_part(std::string_view text, std::uint64_t from);

// Nothing when the post may be saved as a ref, else the sentence for the user.
Result<void> check_post_urn(const Post& post);

}  // namespace quorvel::core::refs
