/*
 * Checks three rules for posts: whether text and media fit the chosen platforms, which kind of
 * medium a library file counts as, and how far ahead a post may be scheduled. Most cases are table
 * rows that sit on both sides of a limit, with the exact message expected of a refusal. The part
 * checks mostly go through one helper that flattens a result into a string, so broken limits and
 * outright refusals are compared in the same way. The tests share no state, so each can run alone.
 */
#include "state/publications.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/json/codec.hpp"

namespace quorvel::state::publishing {
namespace {

namespace json = quorvel::core::json;
using core::publications::MediumKind;
using enum core::publications::MediumKind;

// Gives one string for both outcomes: a problem becomes a line such as "twitter: X takes no
// documents", in the order received, and a refusal becomes "failed: " and its message without a
// line end. An empty string therefore means that the check ran and found no problem.
std::string problems_of(const std::string& text, const std::vector<std::string>& channels,
                        const std::vector<MediumKind>& kinds) {
  auto checked = check_parts(text, channels, kinds);
  if (!checked) return "failed: " + checked.error().message;
  std::string out;
  for (const auto& p : checked->problems) out += std::string(json::to_word(p.platform)) + ": " + p.says + "\n";
  return out;
}

TEST(PublicationCheck, answers_the_worked_example_with_the_room_of_each_platform) {
  // 312 characters leave 3000 - 312 = 2688 on LinkedIn, while X gives 280 - 312 = -32: the room
  // goes below zero instead of stopping there.
  auto checked = check_parts(std::string(312, 'a'), {"linkedin-a1", "twitter-123"}, {});
  ASSERT_TRUE(checked) << checked.error().message;
  // Comparing the written JSON also pins the key names and their order, which a comparison field
  // by field would miss.
  EXPECT_EQ(json::write_text(*checked),
            R"({"problems":[{"platform":"twitter","says":"X takes 280 characters; this is 312"}],)"
            R"("room":[{"platform":"linkedin","takes":3000,"left":2688},{"platform":"twitter","takes":280,"left":-32}]})");
}

TEST(PublicationCheck, says_each_broken_limit_in_order_once_per_platform) {
  struct Row {
    std::string text;
    std::vector<std::string> channels;
    std::vector<MediumKind> kinds;
    std::string problems;
  };
  // These eight bytes count as two characters: after 278 letters the total is 280 and X accepts
  // it, after 279 it is 281. A count of bytes would refuse both.
  const std::string emoji = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // a thumb and its skin tone: two code points
  // Two LinkedIn channels yield one line, since a limit belongs to the platform and not to the
  // channel. Where a platform has two problems, blank text comes before missing media, and mixed
  // kinds come before a kind it doesn't take.
  for (const auto& row : std::vector<Row>{
           {"Hi", {}, {}, ""},
           {"Hi", {"linkedin-1", "linkedin-2"}, {image, image, video},
            "linkedin: LinkedIn takes images, a video or a document, one kind at a time\n"},
           {" \n ", {"bluesky-1", "youtube-1"}, {},
            "bluesky: Write something to post\nyoutube: Write something to post\nyoutube: YouTube needs an image or a "
            "video\n"},
           {std::string(280, 'a'), {"twitter-1"}, {}, ""},
           {std::string(281, 'a'), {"twitter-1"}, {}, "twitter: X takes 280 characters; this is 281\n"},
           {std::string(3001, 'a'), {"linkedin-1"}, {}, "linkedin: LinkedIn takes 3,000 characters; this is 3001\n"},
           {std::string(63207, 'a'), {"facebook-1"}, {}, "facebook: Facebook takes 63,206 characters; this is 63207\n"},
           {std::string(278, 'a') + emoji, {"twitter-1"}, {}, ""},
           {std::string(279, 'a') + emoji, {"twitter-1"}, {}, "twitter: X takes 280 characters; this is 281\n"},
           {"Hi", {"twitter-1"}, {document}, "twitter: X takes no documents\n"},
           {"Hi", {"linkedin-1"}, {document, document}, "linkedin: LinkedIn takes 1 documents; this has 2\n"},
           {"Hi", {"telegram-1"}, {document}, ""},
           {"Hi", {"youtube-1"}, {image}, "youtube: YouTube takes no images\n"},
           {"Hi", {"youtube-1"}, {document},
            "youtube: YouTube takes no documents\n"},
           {"Hi", {"youtube-1"}, {video}, ""},
           {"Hi", {"pinterest-1"}, {image, image}, "pinterest: Pinterest takes 1 images; this has 2\n"},
           {"Hi", {"instagram-1"}, {video, video}, "instagram: Instagram takes 1 videos; this has 2\n"},
           {"Hi", {"bluesky-1"}, std::vector<MediumKind>(5, image), "bluesky: Bluesky takes 4 images; this has 5\n"},
           {"Hi", {"tiktok-1"}, {}, "tiktok: TikTok needs an image or a video\n"},
           {"Hi", {"linkedin-1", "bluesky-1"}, {image, document},
            "linkedin: LinkedIn takes images, a video or a document, one kind at a time\n"
            "bluesky: Bluesky takes images, a video or a document, one kind at a time\n"
            "bluesky: Bluesky takes no documents\n"},
       }) {
    EXPECT_EQ(problems_of(row.text, row.channels, row.kinds), row.problems) << row.text.size() << " "
                                                                              << row.channels.front();
  }
}

TEST(PublicationCheck, refuses_the_first_channel_that_names_no_platform) {
  // Four ways to miss: wrong letter case, nothing after the dash, "x" where the platform's word is
  // "twitter", and no dash at all. The bad "x-9" behind them shows that the message names the
  // first bad channel.
  for (const char* bad : {"LinkedIn-1", "linkedin-", "x-123", "linkedin"})
    EXPECT_EQ(problems_of("Hi", {"twitter-1", bad, "x-9"}, {}), "failed: " + std::string(bad) +
                                                                     " isn't a channel Quorvel posts on");
  auto room = check_parts("   ", {"threads-1"}, {});
  ASSERT_TRUE(room);
  // White space uses up room too: three spaces leave 500 - 3 = 497.
  EXPECT_EQ(room->room.at(0).left, 497);
}

TEST(PublicationCheck, takes_a_library_file_kind_from_its_media_type) {
  struct Row {
    std::string mime;
    std::optional<MediumKind> kind;  // none: refused
  };
  // Letter case is ignored, but a PDF must match as a whole, so a charset parameter is enough to
  // refuse it.
  for (const auto& [mime, kind] : std::vector<Row>{{"image/png", image},
                                                   {"IMAGE/PNG", image},
                                                   {"image/svg+xml", image},
                                                   {"Video/MP4", video},
                                                   {"application/pdf", document},
                                                   {"application/pdf; charset=binary", std::nullopt},
                                                   {"text/plain", std::nullopt}}) {
    core::assets::Asset asset;
    // The extension fits none of the kinds, so the answer can only come from the media type.
    asset.name = "deck.bin";
    asset.mime = mime;
    auto read = kind_of(asset);
    if (kind) {
      EXPECT_EQ(read.value(), *kind) << mime;
    } else {
      // Stops the test if a kind came back, because the next line reads an error that would not
      // exist then.
      ASSERT_FALSE(read) << mime;
      EXPECT_EQ(read.error().message, "deck.bin can't go in a post: Zezarir takes images, videos and PDFs");
    }
  }
}

TEST(ScheduleWindow, accepts_from_one_minute_to_one_year_ahead_inclusive) {
  // In milliseconds, so 60'000 is a minute and 31'536'000'000 is 365 days of 86'400'000.
  constexpr std::int64_t now = 1'800'000'000'000;
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::int64_t at;
    std::int64_t now;
    std::string refusal;  // empty: accepted
  };
  // With both times at the largest value, adding a minute to the clock would overflow, so that row
  // needs a check that avoids the sum.
  for (const auto& [at, clock, refusal] : std::vector<Row>{
           {now, now, "That time has passed: pick one ahead"},
           {-1, now, "That time has passed: pick one ahead"},
           {now + 1, now, "Pick a time at least a minute ahead"},
           {now + 59'999, now, "Pick a time at least a minute ahead"},
           {now + 60'000, now, ""},
           {now + 31'536'000'000, now, ""},
           {now + 31'536'000'001, now, "Pick a time within a year"},
           {most, most, "That time has passed: pick one ahead"},
           {most, 0, "Pick a time within a year"},
       }) {
    auto checked = check_schedule(at, clock);
    EXPECT_EQ(checked ? std::string() : checked.error().message, refusal) << at - clock;
  }
}

}  // namespace
}  // namespace quorvel::state::publishing
