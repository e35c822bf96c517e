#pragma once
// The publication tools: how the assistant lists, reads, drafts, changes, checks, schedules,
// publishes and deletes the org's publications, puts the library's files on them, and reads how
// they did, each through the same use-case as the page's commands. Their own rules are few: the
// time texts they read, the default period of the insights, and that only edit_publication
// changes a post's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edits.hpp"
#include "core/insights/answer.hpp"
#include "core/json/record.hpp"
#include "core/publications.hpp"
#include "core/result.hpp"

namespace quorvel::mcp {

class Router;

namespace publications {

namespace json = quorvel::core::json;
using quorvel::core::publications::Part;
using quorvel::core::publications::PublicationChange;
using quorvel::core::publications::Span;
using quorvel::core::publications::Status;

inline constexpr std::string_view publication_id_text = "The publication's id, from list_publications.";

// The example time each tool's refusal of a time text names.
inline constexpr std::string_view period_example = "2026-10-26T00:00:00+03:00";
inline constexpr std::string_view schedule_example = "2026-10-27T09:00:00+03:00";

// The default period of the insights: the 30 days of exactly 24 hours up to the call.
inline constexpr std::int64_t insights_default_ms = 2'592'000'000;

// The instant an RFC 3339 date-time with its offset names, in milliseconds since 1970, the
// fraction cut to whole milliseconds; else the text and that it isn't a time, like `example`.
quorvel::core::Result<std::int64_t> read_time(std::string_view text, std::string_view example);

// No period when neither end is given; a failure when only one is, or when an end (`after` first)
// does not read. Neither the order of the ends nor their distance is looked at.
quorvel::core::Result<std::optional<Span>> read_span(const std::optional<std::string>& after,
                                                     const std::optional<std::string>& before);

// The insights' period when the call names none: the 30 days up to `now_ms`, 0 before 1970.
Span last_30_days(std::int64_t now_ms);

// The sentence of an update_publication that carries the text or the first comment.
inline constexpr std::string_view text_by_edits =
    "A post's text and first comment are changed with edit_publication: give only the pieces that change.";

struct PublicationsArgs {
  std::optional<Status> status;
  std::optional<std::string> after;
  std::optional<std::string> before;
  std::optional<std::string> cursor;
  static constexpr auto describe() {
    return json::record<PublicationsArgs>(
               "",
               json::field<&PublicationsArgs::status>(
                   "status", "Only those in this status: `draft`, `scheduled`, `published`, `partially-published` or\n"
                             "`failed`.")
                   .or_default(),
               json::field<&PublicationsArgs::after>(
                   "after", "Only those going out (or gone out) on or after this moment, ISO 8601 with its offset:\n"
                            "\"2026-10-26T00:00:00+03:00\". Given with `before`, 62 days apart at most.")
                   .or_default(),
               json::field<&PublicationsArgs::before>(
                   "before", "Only those going out (or gone out) on or before this moment, ISO 8601 with its offset.")
                   .or_default(),
               json::field<&PublicationsArgs::cursor>("cursor", "The previous page's `next`, for the page after it.")
                   .or_default())
        .closed();
  }
};
QV_JSON(PublicationsArgs);

struct PublicationArgs {
  std::string publication_id;
  static constexpr auto describe() {
    return json::record<PublicationArgs>("", json::field<&PublicationArgs::publication_id>("publicationId", publication_id_text))
        .closed();
  }
};
QV_JSON(PublicationArgs);

struct MediumArgs {
  std::string publication_id;
  std::string asset_id;
  static constexpr auto describe() {
    return json::record<MediumArgs>(
               "", json::field<&MediumArgs::publication_id>("publicationId", publication_id_text),
               json::field<&MediumArgs::asset_id>(
                   "assetId", "The library's file, by its id (from list_assets): an image, a video or a PDF."))
        .closed();
  }
};
QV_JSON(MediumArgs);

struct RemoveMediumArgs {
  std::string publication_id;
  std::string media_id;
  static constexpr auto describe() {
    return json::record<RemoveMediumArgs>(
               "", json::field<&RemoveMediumArgs::publication_id>("publicationId", publication_id_text),
               json::field<&RemoveMediumArgs::media_id>("mediaId", "The medium's id, from the publication's `media`."))
        .closed();
  }
};
QV_JSON(RemoveMediumArgs);

struct ScheduleArgs {
  std::string publication_id;
  std::string at;
  static constexpr auto describe() {
    return json::record<ScheduleArgs>(
               "", json::field<&ScheduleArgs::publication_id>("publicationId", publication_id_text),
               json::field<&ScheduleArgs::at>(
                   "at", "When it goes out, in ISO 8601 with its offset, in the user's time zone unless they say\n"
                         "otherwise: \"2026-10-27T09:00:00+03:00\"."))
        .closed();
  }
};
QV_JSON(ScheduleArgs);

struct InsightsArgs {
  std::optional<std::string> after;
  std::optional<std::string> before;
  static constexpr auto describe() {
    return json::record<InsightsArgs>(
               "",
               json::field<&InsightsArgs::after>(
                   "after", "The period's start, ISO 8601 with its offset: \"2026-09-01T00:00:00+03:00\". Given with\n"
                            "`before`; both left out for the last 30 days.")
                   .or_default(),
               json::field<&InsightsArgs::before>(
                   "before", "The period's end, ISO 8601 with its offset, 92 days after `after` at most.")
                   .or_default())
        .closed();
  }
};
QV_JSON(InsightsArgs);

// A publication's change as update_publication takes it: read as the whole record, so that a text
// given is refused in words rather than as an unknown key, and listed with only the three parts the
// tool changes.
struct ListedChange {
  PublicationChange value;
};
const json::Ops& json_ops(const ListedChange*);

struct UpdatePublicationArgs {
  std::string publication_id;
  ListedChange change;
  static constexpr auto describe() {
    return json::record<UpdatePublicationArgs>(
               "", json::field<&UpdatePublicationArgs::publication_id>("publicationId", publication_id_text),
               json::field<&UpdatePublicationArgs::change>("change", "What changes; each part left out stays."))
        .closed();
  }
};
QV_JSON(UpdatePublicationArgs);

struct EditPublicationArgs {
  std::string publication_id;
  Part part{};
  std::vector<quorvel::core::edits::Edit> edits;
  static constexpr auto describe() {
    return json::record<EditPublicationArgs>(
               "", json::field<&EditPublicationArgs::publication_id>("publicationId", publication_id_text),
               json::field<&EditPublicationArgs::part>(
                   "part", "Which of its texts: its own (\"content\") or its first comment (\"first-comment\")."),
               json::field<&EditPublicationArgs::edits>("edits", "The changes to it, made in turn."))
        .closed();
  }
};
QV_JSON(EditPublicationArgs);

struct ChannelArgs {
  std::string channel;
  static constexpr auto describe() {
    return json::record<ChannelArgs>(
               "", json::field<&ChannelArgs::channel>("channel",
                                                      "The channel, as list_channels names it: \"linkedin-Xk3pQ9rTzA\"."))
        .closed();
  }
};
QV_JSON(ChannelArgs);

}  // namespace publications

// The publication tools' catalogue, in the order they are registered.
Router publications_tool_router();

}  // namespace quorvel::mcp
