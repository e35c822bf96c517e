#include "mcp/schedules.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/engagements.hpp"

namespace quorvel::mcp {

namespace review = quorvel::core::review;

QV_JSON_DEFINE(ScheduleEngagementArgs)
QV_JSON_DEFINE(ScheduleArgs)
QV_JSON_DEFINE(SchedulesArgs)

Task<review::SchedulePage> list_schedules(Server& server, SchedulesArgs args) {
  auto read = server.state()->engagements->schedules_page(std::move(args.statuses), std::move(args.cursor),
                                                          page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(read));
  co_return fit_schedules(std::move(page));
}

review::SchedulePage fit_schedules(review::SchedulePage page, std::size_t budget) {
  fit::page(page.schedules, page.next, [](const review::ScheduleCard& card) { return card.schedule.id; }, budget);
  return page;
}

}  // namespace quorvel::mcp
