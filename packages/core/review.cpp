/*
 * Supplies the codec definitions for the review's records and a reader of its own for Acted. That
 * reader turns a media kind such as `{"job": {}}` into `{"job": null}` and then leaves the work to
 * the ordinary record codec. Once read, an Acted becomes an ActivityCard through `card()`.
 */
#include "core/review.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::review {

QV_JSON_DEFINE(Shelf)
QV_JSON_DEFINE(ActivityCard)
QV_JSON_DEFINE(Cards)
QV_JSON_DEFINE(Activities)
QV_JSON_DEFINE(ReviewCards)
QV_JSON_DEFINE(CardPage)
QV_JSON_DEFINE(Engagements)
QV_JSON_DEFINE(ScheduleCard)
QV_JSON_DEFINE(SchedulePage)
QV_JSON_DEFINE(ServerSchedulePage)
QV_JSON_DEFINE(ProposalCard)
QV_JSON_DEFINE(ProposalPage)
QV_JSON_DEFINE(ServerProposalPage)
QV_JSON_DEFINE(FeedQuery)
QV_JSON_DEFINE(FeedPage)
QV_JSON_DEFINE(ImportanceCounts)
QV_JSON_DEFINE(Count)
QV_JSON_DEFINE(ToReview)

namespace {

using json::Value;

// A media kind written {"job": {}}: the one form that only an action's answer may use.
bool unit_kind(const Value& kind) {
  // The size test comes first, so `begin()` is not dereferenced on an empty object.
  return kind.is_object() && kind.size() == 1 && kind.begin()->is_object() && kind.begin()->empty();
}

// Absent or wrongly typed parts are skipped without an error. The visitor gets the place as well
// as the kind, so that it can find the same spot in a copy.
template <class Visit>
void each_media_kind(const Value& activity, Visit visit) {
  auto media = activity.find("media");
  if (media == activity.end() || !media->is_object()) return;
  if (auto images = media->find("images"); images != media->end() && images->is_array())
    for (std::size_t i = 0; i < images->size(); ++i)
      if (const auto& image = (*images)[i]; image.is_object())
        if (auto kind = image.find("kind"); kind != image.end()) visit("images", i, *kind);
  if (auto card = media->find("card"); card != media->end() && card->is_object())
    if (auto kind = card->find("kind"); kind != card->end()) visit("card", 0, *kind);
}

bool read_acted(const Value& in, void* out, std::string& why) {
  using Codec = json::RecordCodec<Acted>;
  auto& acted = *static_cast<Acted*>(out);
  if (!in.is_object()) return Codec::read(in, acted, why);
  bool widen = false;
  each_media_kind(in, [&](const char*, std::size_t, const Value& kind) { widen = widen || unit_kind(kind); });
  if (!widen) return Codec::read(in, acted, why);
  // Only then is the answer copied, its unit kinds given the null the media reader takes.
  Value copy = in;
  auto& media = copy["media"];
  // Walks the untouched `in` while writing to `copy`, so the walk is not disturbed by its own
  // changes.
  each_media_kind(in, [&](const char* where, std::size_t i, const Value& kind) {
    if (!unit_kind(kind)) return;
    auto& target = std::string_view(where) == "card" ? media["card"]["kind"] : media["images"][i]["kind"];
    target.begin().value() = nullptr;
  });
  return Codec::read(copy, acted, why);
}

}  // namespace

// The pointer only selects the overload. Just `read` is replaced; the other operations stay as
// `make_ops` built them.
const json::Ops& json_ops(const Acted*) {
  static constexpr json::Ops ops = [] {
    auto o = json::make_ops<Acted>();
    o.read = &read_acted;
    return o;
  }();
  return ops;
}

// Positional, so the order must match ActivityCard's members. The Acted is left moved-from.
ActivityCard Acted::card() && {
  return {std::move(activity), std::move(proposal), std::move(schedules), std::move(engagements),
          std::move(responses)};
}

}  // namespace quorvel::core::review
