/*
 * Checks posts, times and the form of keys on this side, then sends each change under a scope
 * asked of the shared state and announces its topics once the call has succeeded. The check of a
 * post has two stages: its text, channels and files are gathered, from the caller or else from a
 * stored publication, and then held against a table of limits without any request. A limit that is
 * broken comes back as data in a successful answer, while an unknown publication, file or channel
 * fails the call. The choice of a LinkedIn account is the exception among the writes: it is saved
 * through the member's settings.
 */
#include "state/publications.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "config.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "remote/assets.hpp"
#include "remote/channels.hpp"
#include "remote/publications.hpp"
#include "remote/zezarir.hpp"
#include "runtime/at_once.hpp"
#include "state/settings.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::publications;
namespace zezarir = quorvel::core::zezarir;
using quorvel::core::Topic;
using quorvel::core::channels::Platform;

namespace {

// The domain's sentences, together.
namespace sentences {
// The same text that Found gives a read, so a missing publication is told alike by reads and by
// update.
constexpr std::string_view no_publication = Publications::no_publication;
constexpr std::string_view no_asset = "there is no such asset: list_assets gives the library's";
constexpr std::string_view passed = "That time has passed: pick one ahead";
constexpr std::string_view too_soon = "Pick a time at least a minute ahead";
constexpr std::string_view too_late = "Pick a time within a year";
constexpr std::string_view nothing_written = "Write something to post";
std::string not_postable(const std::string& name) {
  return name + " can't go in a post: Zezarir takes images, videos and PDFs";
}
std::string not_a_channel(const std::string& id) { return id + " isn't a channel Quorvel posts on"; }
std::string not_reached(const std::string& platform_id) {
  return "no key of the org reaches the LinkedIn account " + platform_id + ": connect it on " +
         std::string(config::zezarir_web);
}
std::string change_not_sent(const std::string& reason) { return "the key's change could not be sent: " + reason; }
}  // namespace sentences

// What each platform takes in one post; the row's place is the platform's.
struct Rules {
  std::string_view name;
  // The limit itself is allowed: 280 characters pass on X and 281 do not.
  std::uint64_t characters;
  std::optional<std::uint32_t> images;     // none: it takes no images
  std::optional<std::uint32_t> documents;  // none: it takes no documents
  bool needs_media;
};

// The rows must stand in the order of Platform's enumerators. A row out of place would judge one
// platform by another's limits without any error.
constexpr std::array<Rules, 11> platform_rules{{
    {"LinkedIn", 3000, 20, 1, false},
    {"X", 280, 4, std::nullopt, false},
    {"Threads", 500, 10, std::nullopt, false},
    {"Bluesky", 300, 4, std::nullopt, false},
    {"Mastodon", 500, 4, std::nullopt, false},
    {"Instagram", 2200, 10, std::nullopt, true},
    {"Facebook", 63206, 10, std::nullopt, false},
    {"TikTok", 2200, 35, std::nullopt, true},
    {"YouTube", 5000, std::nullopt, std::nullopt, true},
    {"Pinterest", 500, 1, std::nullopt, true},
    {"Telegram", 4096, 10, 1, false},
}};
// One cap for every platform, which is why the rows have no column for videos.
constexpr std::uint32_t most_videos = 1;

// The enumerator's value is the index, with no range check, so a new platform needs its row and a
// larger array before it can be looked up.
const Rules& rules_of(Platform platform) { return platform_rules[static_cast<std::size_t>(platform)]; }

// 63206 as "63,206".
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so a comma put in does not shift the places still to come: 63206 has
  // five digits, at starts at 2 and gives 63,206, then falls to -1 and ends the loop. The type is
  // signed because a number of one or two digits starts below 0.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
  return digits;
}

std::string takes_no(std::string_view name, std::string_view what) {
  return std::string(name) + " takes no " + std::string(what);
}
// Reads as "X takes 4 images; this has 6".
std::string takes_at_most(std::string_view name, std::uint32_t most, std::string_view what, std::size_t count) {
  return std::string(name) + " takes " + std::to_string(most) + " " + std::string(what) + "; this has " +
         std::to_string(count);
}

// A failure of the call itself passes through as it is; only a call that succeeded with nothing
// becomes the sentence.
Task<records::Publication> found_or_sentence(Task<std::optional<records::Publication>> reading) {
  QV_CO_TRY(auto found, co_await std::move(reading));
  if (!found) co_return quorvel::core::fail(std::string(sentences::no_publication));
  co_return std::move(*found);
}

// The scope and the id are taken by value, so each fetch holds its own in its coroutine frame and
// does not lean on the lambda that started it.
Task<core::assets::Asset> asset_or_sentence(cloud::Scope scope, std::string id) {
  QV_CO_TRY(auto found, co_await remote::assets::asset(scope, id));
  if (!found) co_return quorvel::core::fail(std::string(sentences::no_asset));
  co_return std::move(*found);
}

// The kinds of the library files named, fetched a few at once; none when no files were named.
Task<std::optional<std::vector<records::MediumKind>>> library_kinds(Shared& shared,
                                                                   std::optional<std::vector<std::string>> ids) {
  // No list and an empty list differ. The first answers none, which lets check fall back to the
  // publication's own media; the second goes on to an empty list of kinds, a post without files.
  if (!ids) co_return std::optional<std::vector<records::MediumKind>>();
  QV_CO_TRY(auto scope, shared.scope());
  // Sized beforehand so that each fetch fills its own slot: the files may arrive in any order and
  // still keep the order of the ids.
  std::vector<core::assets::Asset> assets(ids->size());
  // The lambdas refer to scope, ids and assets in this frame, so the fetching has to be awaited
  // before this coroutine ends.
  auto fetching = runtime::few_at_once<core::assets::Asset>(
      ids->size(), [&](std::size_t i) { return asset_or_sentence(scope, (*ids)[i]); },
      [&](std::size_t i, core::assets::Asset&& asset) -> quorvel::core::Result<void> {
        assets[i] = std::move(asset);
        return {};
      });
  QV_CO_CHECK(co_await std::move(fetching));
  std::vector<records::MediumKind> kinds;
  kinds.reserve(assets.size());
  // Judged only after all the files are in, and in the order named, so of two files that can't be
  // posted the failure names the earlier one.
  for (const auto& asset : assets) {
    QV_CO_TRY(auto kind, publishing::kind_of(asset));
    kinds.push_back(kind);
  }
  co_return std::optional(std::move(kinds));
}

// The publication named by id, read as the page's reading does; none when no id is given.
Task<std::optional<records::Publication>> named_publication(Publications& service, std::optional<std::string> id) {
  if (!id) co_return std::optional<records::Publication>();
  // An unknown id fails here with its sentence, so an empty answer can only mean that no id was
  // given.
  QV_CO_TRY(auto found, co_await service.publication(std::move(*id)));
  co_return std::optional(std::move(found));
}

}  // namespace

namespace publishing {

std::int64_t wall_clock_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return std::min<std::int64_t>(ms, std::numeric_limits<std::int64_t>::max());
}

quorvel::core::Result<void> check_schedule(std::int64_t at, std::int64_t now) {
  // now is at most the largest value, so the sums are taken where they cannot overflow.
  if (at <= now) return quorvel::core::fail(std::string(sentences::passed));
  // Here at is greater than now, so with now at 0 or more the difference is positive and fits.
  // Both ends of the window are allowed: with now at 1,000,000, a time of 1,060,000 passes and
  // 1,059,999 is too soon.
  if (at - now < least_ahead_ms) return quorvel::core::fail(std::string(sentences::too_soon));
  if (at - now > most_ahead_ms) return quorvel::core::fail(std::string(sentences::too_late));
  return {};
}

// The media type is lowered first, so "Image/PNG" counts as an image. Images and videos go by
// their prefix, whatever the subtype, but a PDF must match whole: "application/pdf" with a
// parameter after it is refused.
quorvel::core::Result<records::MediumKind> kind_of(const core::assets::Asset& asset) {
  const std::string mime = core::ascii_lowered(asset.mime);
  if (mime.starts_with("image/")) return records::MediumKind::image;
  if (mime.starts_with("video/")) return records::MediumKind::video;
  if (mime == "application/pdf") return records::MediumKind::document;
  return quorvel::core::fail(sentences::not_postable(asset.name));
}

// Fails only when a channel belongs to no known platform, and then for the whole post, even if the
// other channels are good. Broken limits do not stop the check: they are gathered, and one
// platform may have several.
quorvel::core::Result<records::Checked> check_parts(const std::string& text, const std::vector<std::string>& channels,
                                                     const std::vector<records::MediumKind>& kinds) {
  // Each platform once, in the order of its first channel.
  std::vector<Platform> platforms;
  for (const auto& channel : channels) {
    auto platform = core::channels::from_zezarir_id(channel);
    if (!platform) return quorvel::core::fail(sentences::not_a_channel(channel));
    if (std::find(platforms.begin(), platforms.end(), *platform) == platforms.end()) platforms.push_back(*platform);
  }
  // The count takes the text as given, white space included, while blank looks at the trimmed
  // text. Three spaces are therefore "nothing written" and still use up 3 characters of the room.
  const std::size_t characters = core::count_chars(text);
  const bool blank = core::trim(text).empty();
  const auto count = [&](records::MediumKind kind) {
    return static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kind));
  };
  const std::size_t images = count(records::MediumKind::image);
  const std::size_t videos = count(records::MediumKind::video);
  const std::size_t documents = count(records::MediumKind::document);
  // Each comparison adds 0 or 1, so this counts the kinds and not the files: two images and a
  // video make 2.
  const int kinds_present = (images > 0) + (videos > 0) + (documents > 0);

  records::Checked checked;
  for (const auto platform : platforms) {
    const Rules& rules = rules_of(platform);
    const auto add = [&](std::string says) { checked.problems.push_back({platform, std::move(says)}); };
    // Asked for even when the post has files. A blank text gets this problem alone, however long
    // it is.
    if (blank) {
      add(std::string(sentences::nothing_written));
    } else if (characters > rules.characters) {
      add(std::string(rules.name) + " takes " + grouped(rules.characters) + " characters; this is " +
          std::to_string(characters));
    }
    // The counts below are still judged after a mix is found: an image and a PDF on X give two
    // problems, this one and "X takes no documents".
    if (kinds_present >= 2) add(std::string(rules.name) + " takes images, a video or a document, one kind at a time");
    if (!rules.images) {
      if (images > 0) add(takes_no(rules.name, "images"));
    } else if (images > *rules.images) {
      add(takes_at_most(rules.name, *rules.images, "images", images));
    }
    if (videos > most_videos) add(takes_at_most(rules.name, most_videos, "videos", videos));
    if (!rules.documents) {
      if (documents > 0) add(takes_no(rules.name, "documents"));
    } else if (documents > *rules.documents) {
      add(takes_at_most(rules.name, *rules.documents, "documents", documents));
    }
    // Looks for any file at all, not for a kind that fits: a lone PDF on Instagram is told that
    // documents are not taken, and does not get this sentence as well.
    if (rules.needs_media && kinds.empty()) add(std::string(rules.name) + " needs an image or a video");
  }
  for (const auto platform : platforms) {
    const auto takes = rules_of(platform).characters;
    // Given for every platform, with a problem or without. Both numbers are made signed first,
    // since an unsigned difference would wrap: 300 characters on X leave -20.
    checked.room.push_back({platform, takes, static_cast<std::int64_t>(takes) - static_cast<std::int64_t>(characters)});
  }
  return checked;
}

}  // namespace publishing

// Publications.

Task<records::PublicationPage> Publications::list(std::optional<records::Status> status,
                                                  std::optional<records::Span> span, std::optional<std::string> from) {
  QV_CO_TRY(auto scope, shared_.scope());
  remote::publications::Filter filter{.status = status, .from = std::move(from)};
  if (span) {
    filter.after = span->after;
    filter.before = span->before;
  }
  co_return co_await remote::publications::list(scope, filter);
}

// edit calls this while it holds the publication's lock. A caller that comes here directly does
// not wait for that lock.
Task<records::Publication> Publications::update(std::string id, records::PublicationChange change) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto writing = remote::publications::update(scope, id, change);
  QV_CO_TRY(auto changed, co_await found_or_sentence(std::move(writing)));
  shared_.announce({Topic::publications});
  co_return changed;
}

// The time must be in the clock's own unit, milliseconds since 1970, as the window is measured by
// subtracting the two.
Task<records::Publication> Publications::schedule(std::string id, std::int64_t at) {
  const std::int64_t now = clock_();
  QV_CO_CHECK(publishing::check_schedule(at, now));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto scheduled, co_await remote::publications::schedule(scope, id, at));
  shared_.announce({Topic::publications});
  co_return scheduled;
}

Task<records::Checked> Publications::check(records::ToCheck asked) {
  // Only the two ids' fields are moved out of asked here; its content and channels must stay whole
  // until both reads are done.
  auto reading = named_publication(*this, std::move(asked.publication_id));
  auto kinds_read = library_kinds(shared_, std::move(asked.asset_ids));
  auto both = runtime::both(std::move(reading), std::move(kinds_read));
  QV_CO_TRY(auto fetched, co_await std::move(both));
  auto& [publication, library] = fetched;

  // Each part is settled by itself: what the caller gave wins, even when empty, then the
  // publication's, then nothing. Content given as "" beside a publication id checks a blank text,
  // not the stored one.
  std::string text = asked.content ? std::move(*asked.content) : publication ? publication->content : std::string();
  std::vector<std::string> channels = asked.channels ? std::move(*asked.channels)
                                      : publication  ? publication->channels
                                                     : std::vector<std::string>();
  std::vector<records::MediumKind> kinds;
  if (library) {
    kinds = std::move(*library);
  } else if (publication) {
    // Media without a known kind are left out, so they count towards no limit, and a publication
    // with only such media is checked as one without files.
    for (const auto& medium : publication->media)
      if (medium.kind) kinds.push_back(*medium.kind);
  }
  co_return publishing::check_parts(text, channels, kinds);
}

// Channels and connections.

Task<core::channels::Channel> Publications::set_channel_owner(std::string channel,
                                                              std::optional<core::channels::Owner> owner) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::channels::set_owner(scope, channel, owner));
  shared_.announce({Topic::channels});
  co_return changed;
}

// Accounts.

Task<zezarir::Account> Publications::set_zezarir_account_owner(std::string id,
                                                               std::optional<core::channels::Owner> owner) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::zezarir::set_account_owner(scope, id, owner));
  shared_.announce({Topic::settings, Topic::channels});
  co_return changed;
}

Task<void> Publications::set_zezarir_platform(std::string platform_id) {
  zezarir::AccountFilter linkedin{Platform::linkedin, std::nullopt};
  auto listing = zezarir_accounts(std::move(linkedin));
  QV_CO_TRY(auto accounts, co_await std::move(listing));
  const bool reached = std::any_of(accounts.begin(), accounts.end(),
                                   [&](const zezarir::Account& a) { return a.platform_id == platform_id; });
  // The id is compared with the accounts read just now; without a match nothing is saved.
  if (!reached) co_return quorvel::core::fail(sentences::not_reached(platform_id));
  nlohmann::ordered_json change = nlohmann::ordered_json::object();
  change["zezarirPlatform"] = platform_id;
  // No topic is announced here: the change is handed to the settings' own update, with this one
  // field in it.
  auto saving = update_member_settings(shared_, std::move(change));
  co_return co_await std::move(saving);
}

// Keys.

Task<zezarir::AddedKey> Publications::add_zezarir_key(std::string name, std::string key) {
  // White space around the key is dropped before its form is checked, and the trimmed value is
  // what gets sent. The name goes as given.
  const std::string trimmed(core::trim(key));
  QV_CO_CHECK(check_zezarir_key(trimmed));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::zezarir::add_key(scope, name, trimmed));
  shared_.announce({Topic::settings});
  co_return added;
}

Task<zezarir::ZezarirKey> Publications::update_zezarir_key(std::string id, zezarir::KeyChange change) {
  // A new value is taken as given: white space at either end is refused rather than trimmed.
  if (change.key) {
    // A change that brings no new value skips this check.
    QV_CO_CHECK(check_zezarir_key(*change.key));
  }
  QV_CO_TRY(auto scope, shared_.scope());
  const nlohmann::ordered_json body = core::json::write(change);
  // Writing JSON out throws when a string is not valid UTF-8. The trial run, whose text is thrown
  // away, turns that into an ordinary failure before any request is made.
  try {
    (void)body.dump();
  } catch (const nlohmann::json::exception& e) {
    co_return quorvel::core::fail(sentences::change_not_sent(e.what()));
  }
  QV_CO_TRY(auto changed, co_await remote::zezarir::update_key(scope, id, body));
  shared_.announce({Topic::settings, Topic::channels});
  co_return changed;
}

}  // namespace quorvel::state
