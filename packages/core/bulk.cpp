/*
 * Reads the named ids out of a selection and turns a server's list of done ids into a Many. The
 * named_ids overloads give null for a selection that names none, and from_done takes that null as
 * "count everything reported".
 */
#include "core/bulk.hpp"

#include <algorithm>
#include <string_view>

#include "core/json/codec.hpp"

namespace quorvel::core::bulk {

QV_JSON_DEFINE(Schedules)
QV_JSON_DEFINE(Proposals)
QV_JSON_DEFINE(Activities)
QV_JSON_DEFINE(Skipped)
QV_JSON_DEFINE(Bulk)
QV_JSON_DEFINE(Many)
QV_JSON_DEFINE(UpdatedIds)
QV_JSON_DEFINE(CancelledIds)

const std::vector<std::string>* named_ids(const Schedules& selection) {
  // The pointer leads into the selection itself, so it is valid only while that selection lives
  // unchanged.
  auto* ids = std::get_if<ScheduleIds>(&selection);
  return ids ? &ids->ids : nullptr;
}

const std::vector<std::string>* named_ids(const Proposals& selection) {
  auto* ids = std::get_if<ProposalIds>(&selection);
  return ids ? &ids->ids : nullptr;
}

const std::vector<std::string>* named_ids(const Activities& selection) {
  auto* ids = std::get_if<ActivityIds>(&selection);
  return ids ? &ids->ids : nullptr;
}

Many Many::from_done(const std::vector<std::string>* named, const std::vector<std::string>& done,
                     std::string_view reason) {
  Many many;
  if (!named) {
    many.done = done.size();
    return many;
  }
  // Sorted views: a look-up per named id, and a second set to drop repeats.
  std::vector<std::string_view> reported(done.begin(), done.end());
  std::sort(reported.begin(), reported.end());
  std::vector<std::string_view> taken(named->begin(), named->end());
  std::sort(taken.begin(), taken.end());
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  std::vector<bool> counted(taken.size(), false);
  // Walks the caller's list, not the sorted one, to keep skipped in the order named. Named b, a, b
  // with a reported gives done 1 and skipped b once.
  for (const auto& id : *named) {
    // The id is surely found, since taken holds every named id, so the index is in range.
    auto at = std::lower_bound(taken.begin(), taken.end(), std::string_view(id)) - taken.begin();
    if (counted[at]) continue;
    counted[at] = true;
    if (std::binary_search(reported.begin(), reported.end(), std::string_view(id)))
      ++many.done;
    else
      many.skipped.push_back({id, std::string(reason)});
  }
  return many;
}

}  // namespace quorvel::core::bulk
