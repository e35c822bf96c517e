#pragma once
// The items of HarvestAPI's profile actors on Apify (a post or repost, a comment, a reaction), read
// into the system's own FoundActivity, or dropped. Only the fields below are read; the item itself
// is kept whole in the activity's `raw`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::apify {

struct Picture {
  std::string url;
  static constexpr auto describe() {
    return json::record<Picture>("A picture as an item links it.", json::field<&Picture::url>("url"));
  }
};
QV_JSON(Picture);

struct PostedAt {
  std::uint64_t timestamp = 0;
  static constexpr auto describe() {
    return json::record<PostedAt>("When a post went up.",
                                  json::field<&PostedAt::timestamp>("timestamp", "Milliseconds since 1970."));
  }
};
QV_JSON(PostedAt);

struct Header {
  std::optional<Picture> image;
  static constexpr auto describe() {
    return json::record<Header>("The line above a repost that shows who reposted it.",
                                json::field<&Header::image>("image"));
  }
};
QV_JSON(Header);

// A person or company as an item shows them.
struct Author {
  std::optional<std::string> name;
  std::optional<std::string> linkedin_url;
  std::optional<Picture> avatar;
  std::optional<Picture> picture;
  std::optional<std::string> info;
  std::optional<std::string> position;
  static constexpr auto describe() {
    return json::record<Author>(
        "A person or company as an item shows them.", json::field<&Author::name>("name"),
        json::field<&Author::linkedin_url>("linkedinUrl", "Their LinkedIn page."),
        json::field<&Author::avatar>("avatar"), json::field<&Author::picture>("picture"),
        json::field<&Author::info>("info", "The line under the name."), json::field<&Author::position>("position"));
  }
};
QV_JSON(Author);

// The post a comment or reaction is on.
struct PostRef {
  std::string linkedin_url;
  std::optional<std::string> content;
  std::optional<Author> author;
  std::optional<PostedAt> posted_at;
  static constexpr auto describe() {
    return json::record<PostRef>("The post a comment or reaction is on.",
                                 json::field<&PostRef::linkedin_url>("linkedinUrl"),
                                 json::field<&PostRef::content>("content"), json::field<&PostRef::author>("author"),
                                 json::field<&PostRef::posted_at>("postedAt"));
  }
};
QV_JSON(PostRef);

struct PostItem {
  std::string id;
  std::string linkedin_url;
  std::optional<std::string> content;
  std::optional<Author> author;
  std::optional<PostedAt> posted_at;
  std::optional<Author> reposted_by;
  std::optional<Header> header;
  static constexpr auto describe() {
    return json::record<PostItem>(
        "A post or repost of the profile, from \"harvestapi/linkedin-profile-posts\".",
        json::field<&PostItem::id>("id", "The post's activity id."),
        json::field<&PostItem::linkedin_url>("linkedinUrl", "The post's address; for a repost, the original post's."),
        json::field<&PostItem::content>("content", "The post's text; for a repost, the original post's."),
        json::field<&PostItem::author>("author", "Who wrote the post (for a repost, the original author)."),
        json::field<&PostItem::posted_at>("postedAt"),
        json::field<&PostItem::reposted_by>("repostedBy", "Present only on a repost: who reposted it."),
        json::field<&PostItem::header>("header"));
  }
};
QV_JSON(PostItem);

struct CommentItem {
  std::string id;
  std::string linkedin_url;
  std::optional<std::string> commentary;
  std::optional<std::uint64_t> created_at_timestamp;
  std::optional<Author> actor;
  PostRef post;
  static constexpr auto describe() {
    return json::record<CommentItem>(
        "A comment the profile wrote, from \"harvestapi/linkedin-profile-comments\".",
        json::field<&CommentItem::id>("id"), json::field<&CommentItem::linkedin_url>("linkedinUrl"),
        json::field<&CommentItem::commentary>("commentary", "The comment's text."),
        json::field<&CommentItem::created_at_timestamp>("createdAtTimestamp",
                                                        "When it was written, in milliseconds since 1970."),
        json::field<&CommentItem::actor>("actor", "Who wrote it: the profile checked."),
        json::field<&CommentItem::post>("post", "The post it was written on."));
  }
};
QV_JSON(CommentItem);

struct ReactionItem {
  std::string id;
  std::optional<Author> actor;
  PostRef post;
  static constexpr auto describe() {
    return json::record<ReactionItem>(
        "A reaction the profile gave, from \"harvestapi/linkedin-profile-reactions\".",
        json::field<&ReactionItem::id>("id"),
        json::field<&ReactionItem::actor>("actor", "Who reacted: the profile checked."),
        json::field<&ReactionItem::post>("post", "The post reacted to."));
  }
};
QV_JSON(ReactionItem);

struct KindCount {
  std::string type;
  std::uint32_t count = 0;
  static constexpr auto describe() {
    return json::record<KindCount>("How many gave a post one kind of reaction, in the item's words.",
                                   json::field<&KindCount::type>("type"), json::field<&KindCount::count>("count"));
  }
};
QV_JSON(KindCount);

// A post item's `engagement`.
struct Counts {
  std::uint32_t likes = 0;
  std::uint32_t comments = 0;
  std::uint32_t shares = 0;
  std::optional<std::vector<KindCount>> reactions;
  static constexpr auto describe() {
    return json::record<Counts>("A post item's engagement.", json::field<&Counts::likes>("likes"),
                                json::field<&Counts::comments>("comments"), json::field<&Counts::shares>("shares"),
                                json::field<&Counts::reactions>("reactions", "Empty when missing."));
  }
};
QV_JSON(Counts);

// One activity read from an actor item: something the lead did on LinkedIn.
struct FoundActivity {
  activities::Kind kind{};
  std::string external_id;
  std::string url;
  std::optional<std::string> text;
  std::optional<std::int64_t> occurred_at;
  std::optional<activities::Target> target;
  std::optional<activities::Engagement> engagement;
  json::Value raw;
  // What the item showed of the lead; not sent with the activity.
  std::optional<std::string> lead_name;
  std::optional<std::string> lead_picture;
  std::optional<std::string> lead_headline;

  bool operator==(const FoundActivity&) const = default;
  static constexpr auto describe() {
    return json::record<FoundActivity>(
        "One activity of a lead, read from an actor item, as a scrape's results send it.",
        json::field<&FoundActivity::kind>("kind", "Set by which actor the item came from."),
        json::field<&FoundActivity::external_id>("externalId", "The item's `id`."),
        json::field<&FoundActivity::url>("url", "Where the activity is on LinkedIn."),
        json::field<&FoundActivity::text>("text", "What the lead wrote."),
        json::field<&FoundActivity::occurred_at>(
            "occurredAt", "When the lead did it, in milliseconds since 1970; `None` for a reaction."),
        json::field<&FoundActivity::target>(
            "target", "The post a comment or reaction was made on, or the original post of a repost."),
        json::field<&FoundActivity::engagement>("engagement",
                                                "How a post is doing; only for posts and reposts."),
        json::field<&FoundActivity::raw>("raw", "The item exactly as received."));
  }
};
QV_JSON(FoundActivity);

// LinkedIn's web address of an activity: the address a repost is given.
std::string activity_address(std::string_view activity_id);

// Why an item gives no activity.
enum class Dropped : std::uint8_t {
  older,     // its time is earlier than the bound
  own_post,  // a comment on the lead's own post
  unreadable,
};

// Reads one item of the actor of that kind. lead_url is the lead's profile address, normalised; bound
// is in milliseconds since 1970: an activity whose time is earlier is dropped.
Result<FoundActivity, Dropped> read_item(activities::Kind kind, const json::Value& item, std::string_view lead_url,
                                         std::int64_t bound);

}  // namespace quorvel::core::apify
