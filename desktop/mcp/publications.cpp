/*
 * Registers the publication and metrics tools and holds what they share: reading times and periods
 * given as text, and the schema of a change that leaves the texts out. Most tools are bound
 * straight to a method of the Publications or Metrics service. Four have a body here because
 * something must happen first: a time or period is turned into milliseconds, a default period is
 * chosen, or a change of text is refused. Those steps run before the service is called, so a bad
 * argument ends the call there.
 */
#include "mcp/publications.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/times.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "mcp/edits.hpp"
#include "state/metrics.hpp"
#include "state/publications.hpp"

namespace quorvel::mcp {

namespace publications {

// These sit inside the inner namespace, where the argument types are, and not in the one around
// it.
QV_JSON_DEFINE(PublicationsArgs)
QV_JSON_DEFINE(PublicationArgs)
QV_JSON_DEFINE(MediumArgs)
QV_JSON_DEFINE(RemoveMediumArgs)
QV_JSON_DEFINE(ScheduleArgs)
QV_JSON_DEFINE(InsightsArgs)
QV_JSON_DEFINE(ChannelArgs)
QV_JSON_DEFINE(UpdatePublicationArgs)
QV_JSON_DEFINE(EditPublicationArgs)

namespace {

// The three parts the tool changes, each a list of ids or null, which keeps it; the text and the
// first comment are read all the same, to be refused in words.
void listed_change_schema(json::SchemaContext&, json::Value& out) {
  // One schema serves all three parts: a list of strings or null, with null as the default, so a
  // part left out and a part given as null both mean that it stays.
  const json::Value ids = {{"type", json::Value::array({"array", "null"})}, {"items", {{"type", "string"}}}, {"default", nullptr}};
  out = json::Value::object();
  out["type"] = "object";
  // The text and the first comment are missing from the properties and nothing else is admitted,
  // so the schema never offers them. The reader still takes them in, which lets update_publication
  // answer with a sentence that points to the right tool.
  out["additionalProperties"] = false;
  out["properties"] = {{"channels", ids}, {"refIds", ids}, {"tagIds", ids}};
  // Borrowed from the full change so that the description is written in one place.
  out["description"] = PublicationChange::describe().description;
}

}  // namespace

// Reads and writes a ListedChange exactly as the PublicationChange it wraps, under the same name;
// the schema is the one thing that differs. The pointer parameter is unnamed and never read: its
// type alone picks this overload.
const json::Ops& json_ops(const ListedChange*) {
  // Static because a reference to it is returned and has to outlive the call. The lambdas capture
  // nothing, which is what lets them be stored as plain function pointers.
  static constexpr json::Ops ops{
      "PublicationChange",
      "PublicationChange",
      [](const json::Value& in, void* out, std::string& why) {
        // The untyped pointer is to the wrapper, so it is cast to ListedChange first and the
        // address of its `value` is what the inner reader gets. The cast has to name the same type
        // as the overload above; the two functions below follow the same pattern.
        return json::ops_of<PublicationChange>().read(in, &static_cast<ListedChange*>(out)->value, why);
      },
      [](const void* in, json::Value& out) {
        json::ops_of<PublicationChange>().write(&static_cast<const ListedChange*>(in)->value, out);
      },
      &listed_change_schema,
      [](const void* in, json::TextWriter& out) {
        json::ops_of<PublicationChange>().text(&static_cast<const ListedChange*>(in)->value, out);
      },
  };
  return ops;
}

// Turns a time given as text into milliseconds, or fails with a sentence that quotes the text and
// shows a valid one. The caller supplies the example so that it suits its tool: one for periods,
// another for scheduling.
core::Result<std::int64_t> read_time(std::string_view text, std::string_view example) {
  // Tests whether there is a value, not the number itself, so a time that comes out as 0
  // milliseconds is still accepted.
  if (auto ms = core::iso_to_ms(text)) return *ms;
  return core::fail(std::string(text) + " isn't a time: write it in ISO 8601 with its offset, like " +
                    std::string(example));
}

// Three outcomes that callers must keep apart: neither bound given is a success holding no span,
// one alone is an error, and both give a span. How long the span may be is not settled here, since
// the two tools that use it state different bounds, 62 and 92 days.
core::Result<std::optional<Span>> read_span(const std::optional<std::string>& after,
                                            const std::optional<std::string>& before) {
  // Has to come before the next check: once neither-given has left, a missing bound there means
  // that exactly one was given.
  if (!after && !before) return std::optional<Span>{};
  if (!after || !before) return core::fail("give `after` and `before` together");
  // The bounds are read in turn and the first failure ends the call, so if both are unreadable the
  // message is about `after`.
  QV_TRY(std::int64_t from, read_time(*after, period_example));
  QV_TRY(std::int64_t to, read_time(*before, period_example));
  return std::optional<Span>{Span{from, to}};
}

// The period ends at the very moment given and is not rounded to whole days, so two calls a second
// apart cover slightly different spans. The clock is a parameter, which keeps the result dependent
// on its input alone.
Span last_30_days(std::int64_t now_ms) {
  // A clock before the epoch is taken as 0: for -5 the span ends at 0 and starts at minus the
  // default length.
  const std::int64_t before = now_ms < 0 ? 0 : now_ms;
  return Span{before - insights_default_ms, before};
}

}  // namespace publications

namespace {

using namespace publications;
namespace metrics = quorvel::core::metrics;
namespace insights = quorvel::core::insights::answer;
namespace records = quorvel::core::publications;

// This and the next hand out references to services held by the server's state; nothing here owns
// them.
state::Metrics& metrics_of(Server& server) { return server.state()->service<state::Metrics>(); }
state::Publications& publications_of(Server& server) { return server.state()->service<state::Publications>(); }

Task<records::PublicationPage> list_publications(Server& server, PublicationsArgs args) {
  // Checked before the service is called, so half a period or an unreadable time is refused
  // without asking for a page. With neither bound given, `span` is empty and is passed on that
  // way.
  QV_CO_TRY(auto span, read_span(args.after, args.before));
  co_return co_await publications_of(server).list(args.status, span, std::move(args.cursor));
}

// The page's command may change the texts; the assistant changes them only piece by piece.
Task<records::Publication> update_publication(Server& server, UpdatePublicationArgs args) {
  // Refuses the whole call: channels, refs or tags sent along with a text are not applied either,
  // so the caller has to send them again without it.
  if (args.change.value.content || args.change.value.first_comment) co_return core::fail(std::string(text_by_edits));
  // `value` takes the plain change out of the wrapper, which exists for its schema and means
  // nothing to the service.
  co_return co_await publications_of(server).update(std::move(args.publication_id), std::move(args.change.value));
}

Task<records::Publication> schedule_publication(Server& server, ScheduleArgs args) {
  // The offset in the text is folded into the result, so 09:00:00+03:00 is passed on as the
  // instant 06:00 UTC. This step settles that the text is a time; whether that time can be
  // scheduled is for the service's answer to say.
  QV_CO_TRY(std::int64_t at, read_time(args.at, schedule_example));
  co_return co_await publications_of(server).schedule(std::move(args.publication_id), at);
}

// An unreadable or half-given period is an error and never falls back to the default; the last 30
// days are used when both bounds are left out.
Task<insights::Insights> get_content_insights(Server& server, InsightsArgs args) {
  QV_CO_TRY(auto period, read_span(args.after, args.before));
  // The clock is read only in the default case, so a period given in full does not depend on the
  // current time.
  const Span span = period ? *period : last_30_days(state::publishing::wall_clock_ms());
  // Two types share the name Span: the one read_span fills, and the one the metrics service takes.
  // The fields are copied by position, `after` first, and swapping them would still compile, as
  // both are the same kind of number.
  const insights::Span asked{span.after, span.before};
  co_return co_await metrics_of(server).content_insights(asked);
}

}  // namespace

// The routes come in a few forms. A function from above runs as the body; `call` with a method and
// fields passes those fields in the order listed, which must match the method's parameters;
// `whole` passes a record undivided. A trailing `then` or `as` shapes the answer, as for edits and
// deletion. The texts are what the assistant goes by when it picks a tool, and the bounds in them,
// such as 62 and 92 days, are plain words tied to no constant here, so a changed rule has to be
// changed there by hand.
Router publications_tool_router() {
  return Router{
      tool("list_publications",
           "A page of the org's publications (its posts in Zezarir: drafts, scheduled, published, failed), the latest "
           "made first (the scheduled, soonest first): each its `id`, `status`, `content`, `channels` (as "
           "list_channels names them), `scheduledAt`, how many files it carries (`media`), and the `ideaId` and "
           "content `tags` it was drafted with. Keep to a `status`, and to those timed between `after` and `before` "
           "(ISO 8601 with its offset, both given, 62 days apart at most: \"what goes out next week\"); page with "
           "`cursor` set to the previous page's `next`. get_publication reads one whole.",
           &list_publications),
      tool("get_publication",
           "One publication, whole: its text (`content`, one for every channel), `channels`, `firstComment`, `media` "
           "(each its id, the library's `assetId`, name, kind and whether Zezarir has it ready), its post on each "
           "channel once made (`posts`: status, the platform's id, why it failed), and what it was drafted from "
           "(`ideaId`, `refIds`, `tags`, `createdBy`).",
           call<&state::Publications::publication, &PublicationArgs::publication_id>),
      tool("draft_publication",
           "Drafts a post in the org's Zezarir (a draft: no time, nothing sent): its `content` (one text for every "
           "channel: to word X apart from LinkedIn, draft one publication per channel), its `channels` (ids from "
           "list_channels), a `firstComment` if any (LinkedIn's \"link in the first comment\"), the `ideaId` and "
           "`refIds` it comes from, content `tagIds`, and the library's files to attach (`assetIds`: images, videos "
           "or PDFs, from list_assets; never someone else's `reference`). Write in the user's voice, learn from refs "
           "but never copy them, and keep each platform's limits: run check_publication first. Returns the "
           "publication, whole. Drafting is the one thing to do unasked; scheduling, publishing and deleting only "
           "on the user's word.",
           call<&state::Publications::draft, whole<records::NewPublication>>),
      tool("update_publication",
           "Changes a publication still being written (a draft, or one scheduled): its `channels`, `refIds` or "
           "`tagIds`; each part left out stays. Its text and first comment are changed with edit_publication, never "
           "here. One that went out, or failed, can't be changed. Returns the publication, whole.",
           &update_publication),
      tool("edit_publication",
           "Edits a publication still being written (a draft, or one scheduled), as a file is edited: its text "
           "(`part`: \"content\") or its first comment (\"first-comment\"). Each of `edits` names a piece of it "
           "exactly as it stands now (`old`, read with get_publication; with enough around it to stand only once, "
           "or `all` for every place) and what goes in its place (`new`; empty to take it out), made in turn. Give "
           "only what changes, never the post again. To write a first comment where there is none, a single edit "
           "with an empty `old`; made blank, it is taken off. A piece not there, or there more than once, is "
           "refused and nothing changes. Check the new text with check_publication after. Returns the changes "
           "made.",
           call<&state::Publications::edit, &EditPublicationArgs::publication_id, &EditPublicationArgs::part,
                &EditPublicationArgs::edits>,
           then<&edited_answer>),
      tool("add_publication_medium",
           "Puts a file of the org's library (an image, a video or a PDF, by its id from list_assets) into a "
           "publication still being written. A scheduled one goes back to draft (Zezarir's rule): say so to the "
           "user. Returns the publication, whole.",
           call<&state::Publications::add_medium, &MediumArgs::publication_id, &MediumArgs::asset_id>),
      tool("remove_publication_medium",
           "Takes a file off a publication still being written, by the medium's id (from the publication's "
           "`media`). Returns the publication, whole.",
           call<&state::Publications::remove_medium, &RemoveMediumArgs::publication_id, &RemoveMediumArgs::media_id>),
      tool("check_publication",
           "Checks a post against each platform's limits (characters, how many images, videos or documents, one "
           "kind at a time, and whether it needs a file): a publication of the org's (`publicationId`), with any of "
           "its parts as you mean to change them (`content`, `channels`, `assetIds`), or a draft not made yet, all "
           "its parts given. Returns the `problems`, each its `platform` and what it `says` (\"X takes 280 "
           "characters; this is 312\"), none when it fits; and the `room` for text on each platform (`takes` "
           "characters, `left` of them, below zero past it). Run it before drafting or changing, and fix what it "
           "says.",
           call<&state::Publications::check, whole<records::ToCheck>>),
      tool("schedule_publication",
           "Schedules a publication still being written (a draft, or one already scheduled, to reschedule it) to go "
           "out at `at`, ISO 8601 with its offset (\"2026-10-27T09:00:00+03:00\"); Zezarir sends it then, on every "
           "channel it has. Refused, saying why, for a time past, under a minute ahead or over a year, for one that "
           "went out, or for a post breaking a limit on one of its platforms (fix it with update_publication; "
           "check_publication says what). Returns the publication, whole. Only when the user asks, in so many words, "
           "for that time: suggesting one is fine, scheduling unasked is not.",
           &schedule_publication),
      tool("publish_now",
           "Sends a publication still being written out now, on every channel it has, at Zezarir's time. Refused, "
           "saying why, for one that went out or a post breaking a limit on one of its platforms. Returns the "
           "publication, whole, as Zezarir has it then (going out, or out). Only when the user asks, in so many "
           "words, to publish it now.",
           call<&state::Publications::publish_now, &PublicationArgs::publication_id>),
      tool("unschedule_publication",
           "Takes a scheduled publication back to a draft, so it waits for no time (a draft stays one). Refused for "
           "one that went out. Returns the publication, whole. Only when the user asks, in so many words.",
           call<&state::Publications::unschedule, &PublicationArgs::publication_id>),
      tool("get_publication_metrics",
           "How a publication did on each of its channels, read from Zezarir now (lifetime figures, never stored): "
           "per channel its `platform`, `link` to the post on the platform once out (none where the platform's id "
           "can't say, as on Mastodon), and `metrics`: `impressions`, `reach`, `reactions`, `comments`, `reposts`, "
           "`quotes`, `saves`, each null where the platform doesn't count it. Zezarir measures LinkedIn, Mastodon "
           "and Bluesky only; a post with no metrics says why in `unmeasured`: `not-out` (not published there yet), "
           "`unreported` (X and other platforms), `unavailable` (none just now: ask again later), `plan` (the org's "
           "Zezarir plan has no analytics; Pro does). Never invent a figure that isn't here.",
           call<&state::Metrics::publication_metrics, &PublicationArgs::publication_id>),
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
           call<&state::Metrics::channel_stats, &ChannelArgs::channel>),
      tool("delete_publication",
           "Deletes a publication in the org's Zezarir (and what Quorvel knew of it), by its id from "
           "list_publications; removed is false when there was none. Only when the user asks, in so many words.",
           call<&state::Publications::remove, &PublicationArgs::publication_id>, as<Removed>),
  };
}

}  // namespace quorvel::mcp
