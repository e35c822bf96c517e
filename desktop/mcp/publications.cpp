#include "mcp/publications.hpp"

#include <chrono>
#include <limits>
#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/times.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/metrics.hpp"

namespace quorvel::mcp {

namespace publications {

QV_JSON_DEFINE(PublicationsArgs)
QV_JSON_DEFINE(PublicationArgs)
QV_JSON_DEFINE(MediumArgs)
QV_JSON_DEFINE(RemoveMediumArgs)
QV_JSON_DEFINE(ScheduleArgs)
QV_JSON_DEFINE(InsightsArgs)
QV_JSON_DEFINE(ChannelArgs)

core::Result<std::int64_t> read_time(std::string_view text, std::string_view example) {
  if (auto ms = core::iso_to_ms(text)) return *ms;
  return core::fail(std::string(text) + " isn't a time: write it in ISO 8601 with its offset, like " +
                    std::string(example));
}

core::Result<std::optional<Span>> read_span(const std::optional<std::string>& after,
                                            const std::optional<std::string>& before) {
  if (!after && !before) return std::optional<Span>{};
  if (!after || !before) return core::fail("give `after` and `before` together");
  QV_TRY(std::int64_t from, read_time(*after, period_example));
  QV_TRY(std::int64_t to, read_time(*before, period_example));
  return std::optional<Span>{Span{from, to}};
}

Span last_30_days(std::int64_t now_ms) {
  const std::int64_t before = now_ms < 0 ? 0 : now_ms;
  return Span{before - insights_default_ms, before};
}

}  // namespace publications

namespace {

using namespace publications;
namespace metrics = quorvel::core::metrics;
namespace insights = quorvel::core::insights::answer;

state::Metrics& metrics_of(Server& server) { return *server.state()->metrics; }

// The system clock's milliseconds since 1970; its count already fits a signed 64-bit number.
std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Task<metrics::PublicationMetrics> get_publication_metrics(Server& server, PublicationArgs args) {
  co_return co_await metrics_of(server).publication_metrics(std::move(args.publication_id));
}

Task<insights::Insights> get_content_insights(Server& server, InsightsArgs args) {
  auto period = read_span(args.after, args.before);
  if (!period) co_return core::fail(std::move(period).error());
  const Span span = period.value() ? *period.value() : last_30_days(now_ms());
  co_return co_await metrics_of(server).content_insights(span);
}

Task<metrics::ChannelStats> get_channel_stats(Server& server, ChannelArgs args) {
  co_return co_await metrics_of(server).channel_stats(std::move(args.channel));
}

}  // namespace

Router publications_tool_router() {
  return Router{
      tool("get_publication_metrics",
           "How a publication did on each of its channels, read from Zezarir now (lifetime figures, never stored): "
           "per channel its `platform`, `link` to the post on the platform once out (none where the platform's id "
           "can't say, as on Mastodon), and `metrics`: `impressions`, `reach`, `reactions`, `comments`, `reposts`, "
           "`quotes`, `saves`, each null where the platform doesn't count it. Zezarir measures LinkedIn, Mastodon "
           "and Bluesky only; a post with no metrics says why in `unmeasured`: `not-out` (not published there yet), "
           "`unreported` (X and other platforms), `unavailable` (none just now: ask again later), `plan` (the org's "
           "Zezarir plan has no analytics; Pro does). Never invent a figure that isn't here.",
           &get_publication_metrics),
      tool("get_content_insights",
           "What the org's posts that went out in a period say, read from Zezarir now (lifetime figures) and "
           "computed, in the user's time zone; the last 30 days unless `after` and `before` are given (ISO 8601 "
           "with its offset, both, 92 days apart at most). `publications` and `posts` (one per channel Zezarir "
           "measured: LinkedIn, Mastodon, Bluesky) went out in it. `weeks`: by the Monday of the week posts went "
           "out, their `posts`, `impressions`, `interactions` (reactions, comments, reposts, quotes) and `rate` "
           "(interactions over impressions, of the posts whose impressions are counted: LinkedIn's; a fraction, "
           "0.041 is 4.1%). `bestTimes`: per channel, how many posts `counted` (a week old or more, with a rate) "
           "and its `best` weekday and hour (0-23) with the highest median rate among times of 3 posts or more, "
           "with that `rate` and its `posts`; null under 10 counted posts: say it isn't known yet. `whatWorks`: "
           "the median rate by `formats` (text, image, video, document), content `tags`, `lengths` (short under "
           "300 characters, medium, long from 1,300) and `sources` (ref: drafted from a ref; own), each group's "
           "`key`, `posts` and `rate`, the best first; few posts make a weak sign, so say how many. `top`: the 5 "
           "best publications `byInteractions` and `byRate` (each `id` for get_publication, `title`, `at`, "
           "`interactions`, `impressions`, `rate`). Use it to explain how the content does and to suggest what "
           "and when to post; never state a figure that isn't here.",
           &get_content_insights),
      tool("get_channel_stats",
           "A channel's totals, read from Zezarir now: its `followers` (LinkedIn, Mastodon, Bluesky), and on "
           "LinkedIn `totals`, how all its posts did together over its life (`impressions`, `reach`, `reactions`, "
           "`comments`, `reposts`). On other platforms neither, and `unmeasured` says why (`unreported`, "
           "`unavailable`, `plan`). Refused for a channel the org's Zezarir hasn't (list_channels gives them).",
           &get_channel_stats),
  };
}

}  // namespace quorvel::mcp
