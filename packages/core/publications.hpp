/*
 * Declares plain records and enumerations, each with a describe function that ties C++ members or
 * enumerators to their JSON keys or words, so that one description serves reading, writing and
 * schemas. Small types come before the records that hold them: files and channel posts before the
 * whole publication, list entries before their page, problems and room before the check's result.
 * The records that carry a request are closed, so a key they don't know fails the read; those that
 * carry an answer are not. None of them has behaviour beyond this, and what their values mean
 * together is left to the code that fills them.
 */
#pragma once
// Publications: posts that go out through the publishing service on the organisation's channels,
// with their files and their post on each channel, whole and as lists show them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channels.hpp"
#include "core/ideas.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::publications {

// The first enumerator doubles as the default: the records below start their status with {}, which
// is zero and so draft. Putting another value first would change what a freshly built record
// claims to be.
enum class Status : std::uint8_t { draft, scheduled, pending, processing, published, partially_published, failed };
// The argument's value is not read; its type alone picks the overload. The structs below have
// describe as a static member instead, which an enumeration can't have.
constexpr auto describe(Status) {
  using enum Status;
  // The words are the JSON form and are matched exactly: partially-published is read, while
  // partially_published, the C++ spelling, is refused. A refusal lists the words in the order
  // given here, so reordering them changes that message.
  return json::enumeration<Status>("", json::word(draft, "draft"), json::word(scheduled, "scheduled"),
                                   json::word(pending, "pending"), json::word(processing, "processing"),
                                   json::word(published, "published"),
                                   json::word(partially_published, "partially-published"), json::word(failed, "failed"));
}
QV_JSON(Status);

enum class MediumKind : std::uint8_t { image, video, document };
constexpr auto describe(MediumKind) {
  using enum MediumKind;
  return json::enumeration<MediumKind>("", json::word(image, "image"), json::word(video, "video"),
                                       json::word(document, "document"));
}
QV_JSON(MediumKind);

// Only the id and ready are sure to have a value. From {"id":"m1","ready":true} the four optional
// members read as none, and writing it back gives each of them as null.
struct Medium {
  std::string id;
  std::optional<std::string> asset_id;
  std::optional<std::string> name;
  std::optional<MediumKind> kind;
  std::optional<std::string> mime;
  // A record built in code counts as not ready until someone says otherwise.
  bool ready = false;

  // Members are written in the order of the fields here, whatever order they were read in. The key
  // stands as text beside the member pointer, so renaming a C++ member leaves the JSON alone,
  // while changing the key changes what is read and written.
  static constexpr auto describe() {
    return json::record<Medium>(
        "A file attached to a publication, as Zezarir keeps it, and which file of the org's library it is "
        "(`assetId`; `None` for one attached in Zezarir's own app).\n\n```json\n"
        R"({ "id": "…", "assetId": "…", "name": "team.jpg", "kind": "image", "mime": "image/jpeg", "ready": true })"
        "\n```",
        json::field<&Medium::id>("id", "Zezarir's id for it, to take it off with."),
        json::field<&Medium::asset_id>("assetId",
                                       "The `Asset` of the org's library it is; `None` for a file attached in "
                                       "Zezarir's own app."),
        json::field<&Medium::name>("name", "The file's name."),
        json::field<&Medium::kind>("kind", "Image, video or document."),
        json::field<&Medium::mime>("mime", "Its MIME type."),
        json::field<&Medium::ready>("ready",
                                    "Whether Zezarir holds the file whole and has verified it; false while it is "
                                    "still being taken in, and false when taking it in failed."));
  }
};
QV_JSON(Medium);

// One entry for one channel, so a publication on three channels can have up to three of these,
// each with a status of its own.
struct ChannelPost {
  std::string platform_id;
  // Uses the same words as the publication's own status but speaks for this channel alone; the two
  // can differ.
  Status status{};
  std::optional<std::string> posted_id;
  std::optional<std::string> error;

  static constexpr auto describe() {
    return json::record<ChannelPost>(
        "A publication's post on one channel, once Zezarir made it: where it stands there, its id on the "
        "platform once it is out, and why it failed, when it did.",
        json::field<&ChannelPost::platform_id>("platformId",
                                               "The channel, as the org's channels name it: the platform, a hyphen "
                                               "and the account's id at Zezarir."),
        json::field<&ChannelPost::status>("status", "Where this post stands on that channel."),
        json::field<&ChannelPost::posted_id>("postedId",
                                             "The post's id on the platform once it is out (on LinkedIn a share "
                                             "URN, `urn:li:share:` and digits); `None` before."),
        json::field<&ChannelPost::error>("error", "Why it failed, in Zezarir's words; `None` unless it did."));
  }
};
QV_JSON(ChannelPost);

// The lists and the optional members follow different rules on reading. A missing optional member
// reads as none, but a missing posts, media, refIds or tags is refused even if it would be empty,
// so whoever writes this JSON has to send [] for them.
struct Publication {
  std::string id;
  Status status{};
  std::string content;
  std::vector<std::string> channels;
  // Milliseconds need 64 bits: a time such as 1791000000000 is far beyond the 4294967295 that 32
  // unsigned bits can hold.
  std::optional<std::int64_t> scheduled_at;
  std::optional<std::string> first_comment;
  std::vector<Medium> media;
  // Empty until the posts are made, so the number of entries here can be smaller than the number
  // of channels; don't pair the two lists by index, but match platform_id with the channel's name.
  std::vector<ChannelPost> posts;
  std::optional<std::string> idea_id;
  std::vector<std::string> ref_ids;
  std::vector<ideas::ContentTag> tags;
  std::optional<std::string> created_by;

  static constexpr auto describe() {
    return json::record<Publication>(
        "A publication as the API answers it: Zezarir's post group, and what the org knows of it.\n\n```json\n"
        R"({ "id": "…", "status": "draft", "content": "We are hiring.", "channels": ["linkedin-…", "bluesky-…"],)"
        "\n"
        R"(  "scheduledAt": null, "firstComment": null, "media": [], "posts": [], "ideaId": "…", "refIds": [],)"
        "\n"
        R"(  "tags": [], "createdBy": "…" })"
        "\n```\n\n"
        "One made in Zezarir's own app has no idea, refs, tags or maker of the org's, and its `createdBy` is "
        "null.",
        json::field<&Publication::id>("id", "Zezarir's post group id."),
        json::field<&Publication::status>("status", "Where the publication as a whole stands."),
        json::field<&Publication::content>("content", "Its text, one for every channel."),
        json::field<&Publication::channels>("channels", "The channels it goes out on, as the org's channels name them."),
        json::field<&Publication::scheduled_at>("scheduledAt",
                                                "When it goes (or went) out, in milliseconds; `None` for a draft."),
        json::field<&Publication::first_comment>("firstComment",
                                                 "The first comment posted under it, where the platform takes one; "
                                                 "`None` for none."),
        json::field<&Publication::media>("media"),
        json::field<&Publication::posts>("posts", "Its post on each channel, once Zezarir made them."),
        json::field<&Publication::idea_id>("ideaId", "The idea it was drafted from; `None` for none."),
        json::field<&Publication::ref_ids>("refIds", "The refs it learned from."),
        json::field<&Publication::tags>("tags"),
        json::field<&Publication::created_by>("createdBy",
                                              "The member who drafted it; `None` for one made in Zezarir's app."));
  }
};
QV_JSON(Publication);

// Close to Publication but not a subset of it: it adds the times of making and changing, and
// leaves out the first comment, the posts, the refs and the maker.
struct Listed {
  std::string id;
  Status status{};
  std::string content;
  std::vector<std::string> channels;
  std::optional<std::int64_t> scheduled_at;
  // A count under the same key that holds a list of files in Publication, so the JSON of one
  // record can't be read as the other. A publication with two files has 2 here and two objects
  // there.
  json::usize media = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::string> idea_id;
  std::vector<ideas::ContentTag> tags;

  static constexpr auto describe() {
    return json::record<Listed>(
        "A publication as a list shows it: what Zezarir lists of it, and what we know of it.\n\n```json\n"
        R"({ "id": "…", "status": "draft", "content": "We are hiring.", "channels": ["linkedin-…"],)"
        "\n"
        R"(  "scheduledAt": null, "media": 2, "createdAt": 1791000000000, "updatedAt": 1791000500000,)"
        "\n"
        R"(  "ideaId": null, "tags": [] })"
        "\n```",
        json::field<&Listed::id>("id", "Zezarir's post group id."),
        json::field<&Listed::status>("status", "Where the publication as a whole stands."),
        json::field<&Listed::content>("content", "Its text, one for every channel."),
        json::field<&Listed::channels>("channels", "The channels it goes out on, as the org's channels name them."),
        json::field<&Listed::scheduled_at>("scheduledAt",
                                           "When it goes (or went) out, in milliseconds; `None` for a draft."),
        json::field<&Listed::media>("media", "How many files it carries."),
        json::field<&Listed::created_at>("createdAt", "When it was made, in milliseconds."),
        json::field<&Listed::updated_at>("updatedAt", "When it last changed, in milliseconds."),
        json::field<&Listed::idea_id>("ideaId", "The idea it was drafted from; `None` for none."),
        json::field<&Listed::tags>("tags", "Its content tags."));
  }
};
QV_JSON(Listed);

// One page of the publications list, the latest first, with where the next page starts.
struct PublicationPage {
  std::vector<Listed> publications;
  // Its absence marks the end of the list, so a loop over pages should stop on that and not on the
  // number of entries in a page.
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<PublicationPage>(
        "A page of publications, the latest first.", json::field<&PublicationPage::publications>("publications"),
        json::field<&PublicationPage::next>("next", "Where the next page starts; `None` after the last."));
  }
};
QV_JSON(PublicationPage);

// A period of a list query, both ends in milliseconds and both inclusive; the server reads it, the
// program passes it on as given.
struct Span {
  // Both ends are signed, so a time before 1970 is a negative number and is read as such. The
  // zeros are for records built in code: on reading, both keys must be there, and {"after":1} is
  // refused.
  std::int64_t after = 0;
  std::int64_t before = 0;

  friend bool operator==(const Span&, const Span&) = default;
  static constexpr auto describe() {
    // Being closed, the record refuses {"after":1,"before":2,"x":3} outright and doesn't drop the
    // extra key in silence.
    return json::record<Span>("A period of publications going (or gone) out, in milliseconds since 1970, both ends "
                              "included.",
                              json::field<&Span::after>("after", "The period's start."),
                              json::field<&Span::before>("before", "The period's end."))
        .closed()
        .named("PublicationSpan");  // the strategy lint's Span has the bare name
  }
};
QV_JSON(Span);

// A draft to make; sent with all seven keys, null or [] where it has nothing.
struct NewPublication {
  // An empty text is accepted here, but a missing or null one is refused; the same split between
  // empty and missing holds for the channels.
  std::string content;
  std::vector<std::string> channels;
  std::optional<std::string> first_comment;
  std::optional<std::string> idea_id;
  // For the three id lists, left out and null are not the same: a missing refIds reads as an empty
  // list, while "refIds":null is refused, because the member is a plain vector with no room for
  // none.
  std::vector<std::string> ref_ids;
  std::vector<std::string> tag_ids;
  std::vector<std::string> asset_ids;

  static constexpr auto describe() {
    // The five members marked or_default may be left out when reading, yet writing gives them all.
    // So {"content":"Hi","channels":["linkedin-1"]} comes back with firstComment and ideaId as
    // null and the three id lists as [].
    return json::record<NewPublication>(
               "A draft to make (`POST /v1/orgs/<org>/publications`): its text and channels, a first comment\n"
               "if any, what it comes from, and the library's files to attach. In JSON:\n\n```json\n"
               R"({ "content": "Hiring is a team sport…", "channels": ["linkedin-a1b2c3d4e5"],)"
               "\n"
               R"(  "firstComment": null, "ideaId": "…", "refIds": [], "tagIds": [], "assetIds": ["…"] })"
               "\n```",
               json::field<&NewPublication::content>("content"), json::field<&NewPublication::channels>("channels"),
               json::field<&NewPublication::first_comment>("firstComment").or_default(),
               json::field<&NewPublication::idea_id>("ideaId").or_default(),
               json::field<&NewPublication::ref_ids>("refIds").or_default(),
               json::field<&NewPublication::tag_ids>("tagIds").or_default(),
               json::field<&NewPublication::asset_ids>("assetIds").or_default())
        .closed();
  }
};
QV_JSON(NewPublication);

// What to change of one publication; sent with all five keys, null keeping that part. An empty
// first comment takes it off.
struct PublicationChange {
  // Each member has to tell "keep" from "make empty", which is why even the lists are optional:
  // none keeps what is there, an empty value replaces it with nothing. Testing a list with empty()
  // alone would mix the two up.
  std::optional<std::string> content;
  std::optional<std::vector<std::string>> channels;
  std::optional<std::string> first_comment;
  std::optional<std::vector<std::string>> ref_ids;
  std::optional<std::vector<std::string>> tag_ids;

  static constexpr auto describe() {
    // No field needs or_default, since a missing optional member already reads as none; {} is a
    // valid change that keeps everything. The idea and the files are not among the parts, so
    // {"ideaId":"i1"} is refused, not ignored.
    return json::record<PublicationChange>(
               "What to change of a publication (`PUT /v1/orgs/<org>/publications/<id>`): each part given\n"
               "replaces what it had, one left out keeps it; an empty first comment takes it off. In JSON:\n\n```json\n"
               R"({ "content": "Hiring is a team sport, and…", "channels": ["linkedin-a1b2c3d4e5"],)"
               "\n"
               R"(  "firstComment": "", "refIds": ["…"], "tagIds": [] })"
               "\n```",
               json::field<&PublicationChange::content>("content"),
               json::field<&PublicationChange::channels>("channels"),
               json::field<&PublicationChange::first_comment>("firstComment"),
               json::field<&PublicationChange::ref_ids>("refIds"), json::field<&PublicationChange::tag_ids>("tagIds"))
        .closed();
  }
};
QV_JSON(PublicationChange);

// Which text of a publication an edit changes.
enum class Part : std::uint8_t { content, first_comment };
constexpr auto describe(Part) {
  using enum Part;
  // The word is first-comment with a hyphen, unlike the key firstComment in the records, so the
  // one can't be passed where the other is expected.
  return json::enumeration<Part>(
             "Which text of a publication an agent edits (`edit_publication`): its own, or its first\ncomment.",
             json::word(content, "content"), json::word(first_comment, "first-comment"))
      .named("Part");
}
QV_JSON(Part);

// What the check looks at; each part given stands for the publication's own.
struct ToCheck {
  // One record serves both uses, a publication that exists and a draft not made yet, so every
  // member is optional and the type does not say which combination was meant. Whoever runs the
  // check has to look at publication_id first.
  std::optional<std::string> publication_id;
  std::optional<std::string> content;
  std::optional<std::vector<std::string>> channels;
  // None means the publication's own files, while an empty list means a version without files; the
  // same holds for the channels.
  std::optional<std::vector<std::string>> asset_ids;

  static constexpr auto describe() {
    return json::record<ToCheck>(
               "What to check against the platforms' limits: a publication of the org's (`publicationId`),\n"
               "and any of its parts as they are being written (`content`, `channels`, `assetIds`), which\n"
               "stand for its own; or a draft not made yet, all its parts given. In JSON:\n\n```json\n"
               R"({ "publicationId": "507f1f77bcf86cd799439011", "content": "Hiring is a team sport, and…" })"
               "\n"
               R"({ "content": "Hiring…", "channels": ["twitter-123"], "assetIds": ["…"] })"
               "\n```",
               json::field<&ToCheck::publication_id>(
                   "publicationId",
                   "A publication of the org's, by its id (from list_publications), whose parts are checked\n"
                   "where none is given here."),
               json::field<&ToCheck::content>("content", "Its text, as written now."),
               json::field<&ToCheck::channels>(
                   "channels", "Its channels, as the org's channels name them: \"linkedin-a1b2c3d4e5\"."),
               json::field<&ToCheck::asset_ids>("assetIds",
                                                "The library's files it carries, by id (from list_assets)."))
        .closed();
  }
};
QV_JSON(ToCheck);

// Belongs to one platform, so a text too long for two of them takes two entries, each with its own
// limit in the words.
struct Problem {
  channels::Platform platform{};
  // Ready to show as it stands; code that needs the numbers should take them from Room and not
  // from this sentence.
  std::string says;

  friend bool operator==(const Problem&, const Problem&) = default;
  static constexpr auto describe() {
    return json::record<Problem>(
        "A limit a publication breaks on one of its platforms, in words for the user. In JSON:\n"
        R"(`{ "platform": "twitter", "says": "X takes 280 characters; this is 312" }`.)",
        json::field<&Problem::platform>("platform"), json::field<&Problem::says>("says"));
  }
};
QV_JSON(Problem);

// For a text of 312 characters, a platform that takes 3000 has 2688 left, and one that takes 280
// has 280 - 312 = -32.
struct Room {
  channels::Platform platform{};
  json::usize takes = 0;
  // Signed because a text past the limit gives a number below zero. As takes is unsigned, convert
  // it before subtracting: 280 - 312 in unsigned arithmetic wraps round to a huge number.
  std::int64_t left = 0;

  friend bool operator==(const Room&, const Room&) = default;
  static constexpr auto describe() {
    return json::record<Room>(
        "How much more text one platform takes: its most characters, and how many are left of them\n"
        R"((below zero when past it). In JSON: `{ "platform": "twitter", "takes": 280, "left": -32 }`.)",
        json::field<&Room::platform>("platform"), json::field<&Room::takes>("takes"),
        json::field<&Room::left>("left"));
  }
};
QV_JSON(Room);

// The two lists answer different questions and needn't be the same length. In the example below,
// linkedin has an entry in room but none in problems, because it still has 2688 characters to
// spare.
struct Checked {
  std::vector<Problem> problems;
  // Speaks of text length alone, so whether a publication fits is to be read from problems being
  // empty, not from what is left here.
  std::vector<Room> room;

  static constexpr auto describe() {
    return json::record<Checked>(
        "A publication's broken limits, platform by platform (none when it fits them all), and how much\n"
        "more text each platform takes. In JSON:\n\n```json\n"
        R"({ "problems": [{ "platform": "twitter", "says": "X takes 280 characters; this is 312" }],)"
        "\n"
        R"(  "room": [{ "platform": "linkedin", "takes": 3000, "left": 2688 },)"
        "\n"
        R"(           { "platform": "twitter", "takes": 280, "left": -32 }] })"
        "\n```",
        json::field<&Checked::problems>("problems"), json::field<&Checked::room>("room"));
  }
};
QV_JSON(Checked);

}  // namespace quorvel::core::publications
