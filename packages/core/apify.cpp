/*
 * Turns one scraped LinkedIn item into a FoundActivity, or says why it is dropped. read_item first
 * rules out comments on the lead's own post, then reads the item as the record of its kind and
 * hands it to read_post, read_comment or read_reaction. Those share the helpers that pick out a
 * person's picture, headline and page and build the target post. The age check comes last, once
 * the time is known, and only an item that passes it is copied into `raw`.
 */
#include "core/apify.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/json/codec.hpp"
#include "core/links.hpp"
#include "core/texts.hpp"

namespace quorvel::core::apify {

QV_JSON_DEFINE(Picture)
QV_JSON_DEFINE(PostedAt)
QV_JSON_DEFINE(Header)
QV_JSON_DEFINE(Author)
QV_JSON_DEFINE(PostRef)
QV_JSON_DEFINE(PostItem)
QV_JSON_DEFINE(CommentItem)
QV_JSON_DEFINE(ReactionItem)
QV_JSON_DEFINE(KindCount)
QV_JSON_DEFINE(Counts)
QV_JSON_DEFINE(FoundActivity)

namespace {

using activities::Kind;
using engagements::Reaction;

// The item's words for the reaction kinds.
constexpr std::array<std::pair<std::string_view, Reaction>, 6> reaction_types{{
    {"LIKE", Reaction::like},
    {"PRAISE", Reaction::celebrate},
    {"APPRECIATION", Reaction::support},
    {"EMPATHY", Reaction::love},
    {"INTEREST", Reaction::insightful},
    {"ENTERTAINMENT", Reaction::funny},
}};

bool is_lead(const std::optional<std::string>& address, std::string_view lead_url) {
  if (!address) return false;
  auto normalised = links::normalise_profile_url(*address);
  return normalised && *normalised == lead_url;
}

// `avatar` wins when an item has both.
std::optional<std::string> picture_of(const Author& author) {
  if (author.avatar) return author.avatar->url;
  if (author.picture) return author.picture->url;
  return std::nullopt;
}

// `info`, else `position`, trimmed; nothing when no text is left.
std::optional<std::string> headline_of(const Author& author) {
  // Chosen by presence, before trimming: a blank `info` beside the position `CEO` gives no
  // headline at all.
  const auto& line = author.info ? author.info : author.position;
  if (!line) return std::nullopt;
  auto trimmed = trim(*line);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The author's page without its query and fragment; none when it is no web address.
std::optional<std::string> page_of(const std::optional<std::string>& address) {
  if (!address) return std::nullopt;
  auto url = links::parse_web_url(*address);
  if (!url) return std::nullopt;
  return url->href.substr(0, url->href.find_first_of("?#"));
}

// A reaction's actor gives no name.
enum class Name : bool { taken, left };

// The lead's details as an author shows them.
void take_details(FoundActivity& found, const Author& author, Name name = Name::taken) {
  if (name == Name::taken) found.lead_name = author.name;
  found.lead_picture = picture_of(author);
  found.lead_headline = headline_of(author);
}

// Without an author the three author fields stay empty, but the post's address and text are still
// kept.
activities::Target target_of(const std::string& url, const std::optional<std::string>& text,
                             const std::optional<Author>& author) {
  activities::Target target{url, text, std::nullopt, std::nullopt, std::nullopt};
  if (author) {
    target.author = author->name;
    target.author_picture = picture_of(*author);
    target.author_url = page_of(author->linkedin_url);
  }
  return target;
}

// Reads the counts from the raw item because PostItem has no such field: counts that do not read
// then cost only the engagement, not the whole post. An item in array form gets none.
std::optional<activities::Engagement> engagement_of(const json::Value& item) {
  if (!item.is_object() || !item.contains("engagement")) return std::nullopt;
  auto counts = json::read<Counts>(item.at("engagement"));
  if (!counts) return std::nullopt;
  activities::Engagement engagement{counts->likes, counts->comments, counts->shares, {}};
  for (const auto& given : counts->reactions.value_or(std::vector<KindCount>{})) {
    auto it = std::ranges::find(reaction_types, std::string_view(given.type), &std::pair<std::string_view, Reaction>::first);
    // Words outside the table and kinds with no reactions are left out, so the kinds may add up to
    // less than `likes`.
    if (it == reaction_types.end() || given.count == 0) continue;
    engagement.kinds.push_back({it->second, given.count});
  }
  // Largest first; the stable sort keeps equal counts in the item's order.
  std::ranges::stable_sort(engagement.kinds, std::ranges::greater{}, &activities::ReactionCount::count);
  return engagement;
}

// A time past what a signed count holds reads as no time at all rather than wrapping round.
std::optional<std::int64_t> time_of(std::optional<std::uint64_t> ms) {
  // Compared while still unsigned, since the cast below would turn a larger value negative.
  if (!ms || *ms > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(*ms);
}
std::optional<std::int64_t> time_of(const std::optional<PostedAt>& at) {
  if (!at) return std::nullopt;
  // Wrapping the number selects the overload above, which holds the range check.
  return time_of(std::optional<std::uint64_t>(at->timestamp));
}

// The field of an item in either of its forms: by name, or by place in the record's order.
const json::Value* field_of(const json::Value& item, std::string_view name, std::size_t place) {
  if (item.is_object()) {
    auto it = item.find(std::string(name));
    // Points into the item, so it is good only while the item lives. A member holding JSON null is
    // still found; nullptr means absent.
    return it == item.end() ? nullptr : &*it;
  }
  if (item.is_array() && place < item.size()) return &item[place];
  return nullptr;
}

// On a repost the item's address and text are the original post's. They go to the target, the
// activity's own address is built from the id, and its text stays empty.
FoundActivity read_post(const PostItem& post, const json::Value& item, std::string_view lead_url) {
  FoundActivity found;
  found.kind = Kind::post;
  found.external_id = post.id;
  found.occurred_at = time_of(post.posted_at);
  found.engagement = engagement_of(item);
  if (post.reposted_by) {
    found.url = activity_address(post.id);
    found.target = target_of(post.linkedin_url, post.content, post.author);
    // A repost by someone else is kept too, only without lead details.
    if (is_lead(post.reposted_by->linkedin_url, lead_url)) {
      found.lead_name = post.reposted_by->name;
      // The reposter's picture is taken from the header, not from `repostedBy`.
      if (post.header && post.header->image) found.lead_picture = post.header->image->url;
      found.lead_headline = headline_of(*post.reposted_by);
    }
    return found;
  }
  found.url = post.linkedin_url;
  found.text = post.content;
  if (post.author && is_lead(post.author->linkedin_url, lead_url)) take_details(found, *post.author);
  return found;
}

FoundActivity read_comment(const CommentItem& comment) {
  FoundActivity found;
  found.kind = Kind::comment;
  found.external_id = comment.id;
  found.url = comment.linkedin_url;
  found.text = comment.commentary;
  found.occurred_at = time_of(comment.created_at_timestamp);
  found.target = target_of(comment.post.linkedin_url, comment.post.content, comment.post.author);
  // Taken without an is_lead check, as the actor is described as the profile that was checked.
  if (comment.actor) take_details(found, *comment.actor);
  return found;
}

// A reaction has no address of its own, so it takes the post's, and occurred_at stays empty.
FoundActivity read_reaction(const ReactionItem& reaction) {
  FoundActivity found;
  found.kind = Kind::reaction;
  found.external_id = reaction.id;
  found.url = reaction.post.linkedin_url;
  found.target = target_of(reaction.post.linkedin_url, reaction.post.content, reaction.post.author);
  if (reaction.actor) take_details(found, *reaction.actor, Name::left);
  return found;
}

}  // namespace

std::string activity_address(std::string_view activity_id) {
  return "https://www.linkedin.com/feed/update/urn:li:activity:" + std::string(activity_id);
}

Result<FoundActivity, Dropped> read_item(Kind kind, const json::Value& item, std::string_view lead_url,
                                         std::int64_t bound) {
  if (kind == Kind::comment) {
    // 5 is the place of `post` in CommentItem's field list, counted from 0; it has to move if
    // fields are added or reordered before it. Checking ahead of the full read means a comment on
    // the lead's own post is reported as such even when the rest of it does not read.
    if (const auto* post = field_of(item, "post", 5)) {
      auto ref = json::read<PostRef>(*post);
      if (ref && ref->author && is_lead(ref->author->linkedin_url, lead_url)) return fail(Dropped::own_post);
    }
  }
  FoundActivity found;
  // A reaction has no time of its own: its post's time is what the bound is held against.
  std::optional<std::int64_t> time;
  switch (kind) {
    case Kind::post: {
      auto post = json::read<PostItem>(item);
      if (!post) return fail(Dropped::unreadable);
      found = read_post(*post, item, lead_url);
      time = found.occurred_at;
      break;
    }
    case Kind::comment: {
      auto comment = json::read<CommentItem>(item);
      if (!comment) return fail(Dropped::unreadable);
      found = read_comment(*comment);
      time = found.occurred_at;
      break;
    }
    case Kind::reaction: {
      auto reaction = json::read<ReactionItem>(item);
      if (!reaction) return fail(Dropped::unreadable);
      found = read_reaction(*reaction);
      time = time_of(reaction->post.posted_at);
      break;
    }
  }
  // An item without a time is kept, and so is one exactly at the bound: with a bound of 1000, 999
  // is dropped and 1000 stays.
  if (time && *time < bound) return fail(Dropped::older);
  found.raw = item;
  return found;
}

}  // namespace quorvel::core::apify
