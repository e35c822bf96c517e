/*
 * Builds the paths and bodies of the schedule calls and hands them to the shared request helpers.
 * The two reads put the wanted statuses into the query as one joined value and get a typed record
 * back. The three changes all end in posted, which reports only success or failure. Functions that
 * merely return a task pass the scope on by reference, so it must outlive that task.
 */
#include "remote/schedules.hpp"

#include "core/json/codec.hpp"
#include "remote/review.hpp"

namespace quorvel::remote::schedules {

namespace records = quorvel::core::schedules;
using json = nlohmann::ordered_json;

namespace {

// Any JSON value answers the call; it is not looked at.
Task<void> posted(const cloud::Scope& scope, std::string path, json body) {
  // Path and body are taken by value, so they live in this coroutine while the request is awaited.
  // A failure leaves here with its error.
  QV_CO_CHECK(co_await post<json>(scope, path, body));
  co_return quorvel::core::Result<void>();
}

}  // namespace

std::string status_list(const std::vector<records::Status>& statuses) {
  std::vector<std::string> words;
  words.reserve(statuses.size());
  for (auto status : statuses) words.emplace_back(core::json::to_word(status));
  // When joined has nothing to give, the result is an empty string, so the status key is still
  // sent.
  return joined(words).value_or("");
}

Task<std::int64_t> count(const cloud::Scope& scope, const std::vector<records::Status>& statuses) {
  const auto path = path_with_query("/schedules/count", {{"status", status_list(statuses)}});
  QV_CO_TRY(auto counted, co_await get<core::review::Count>(scope, path));
  co_return counted.count;
}

Task<core::review::ServerSchedulePage> list(const cloud::Scope& scope, const std::vector<records::Status>& statuses,
                                            const std::optional<std::string>& from, std::uint32_t limit) {
  // An empty list still sends its key, with an empty value.
  return get<core::review::ServerSchedulePage>(
      scope, path_with_query("/schedules", {{"status", status_list(statuses)},
                                            {"from", from},
                                            {"limit", std::to_string(review::page_limit(limit))}}));
}

// Without now the query value is none and its key is left out; now=false is never sent.
Task<void> schedule(const cloud::Scope& scope, const std::string& activity_id, const records::Engage& engage, bool now) {
  std::string path = path_with_query("/activities/" + encode(activity_id) + "/schedules",
                                     {{"now", now ? std::optional<std::string>("true") : std::nullopt}});
  return posted(scope, std::move(path), core::json::write(engage));
}

Task<void> cancel(const cloud::Scope& scope, const std::string& schedule_id) {
  return posted(scope, "/schedules/" + encode(schedule_id) + "/cancel", json::object());
}

// Like cancel, encodes the id as a single path segment and posts an empty object.
Task<void> retry(const cloud::Scope& scope, const std::string& schedule_id) {
  return posted(scope, "/schedules/" + encode(schedule_id) + "/retry", json::object());
}

}  // namespace quorvel::remote::schedules
