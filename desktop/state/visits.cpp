#include "state/visits.hpp"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/app_handle.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/links.hpp"
#include "core/texts.hpp"
#include "remote/visits.hpp"
#include "runtime/runtime.hpp"
#include "state/settings.hpp"
#include "state/shared.hpp"
#include "storage/logs.hpp"
#include "text/uuid.hpp"

namespace quorvel::state {

namespace records = quorvel::core::visits;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;
using records::SentVisit;
using records::VisitOrigin;

namespace {

namespace sentences {
std::string not_a_web_link(std::string_view url) { return "not a web link: " + std::string(url); }
std::string not_a_linkedin_link(std::string_view url) { return "not a LinkedIn link: " + std::string(url); }
std::string browser_failed(std::string_view why) { return "could not open the browser: " + std::string(why); }
}  // namespace sentences

// Only the host decides: the path, query, fragment, port and user play no part. White space around
// the link does not stop it from counting, though the visit keeps the link as it came.
bool is_linkedin_page(std::string_view url) {
  auto parsed = core::links::parse_web_url(core::trim(url));
  return parsed && records::is_linkedin_host(parsed->host);
}

// Milliseconds since 1970 by the system clock; 0 before it.
std::int64_t now_ms() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return since.count() < 0 ? 0 : since.count();
}

// The scope is taken before a background recording starts, so that the task holds the connection
// itself and not the state it came from.
Task<std::uint64_t> record_in(Result<cloud::Scope> scope, Announcer announce, std::vector<SentVisit> visits) {
  QV_CO_TRY(auto in, std::move(scope));
  auto sent = co_await remote::visits::record(std::move(in), std::move(visits));
  // Batches answered before a failing one stay recorded on the server: the page must not keep
  // counts that leave them out.
  if (sent.recorded > 0) announce({Topic::visits});
  if (sent.failure) co_return fail(std::move(*sent.failure));
  co_return sent.recorded;
}

}  // namespace

Result<void> Visits::open(const std::string& url) {
  auto opened = shared_.app->open_url(url);
  if (!opened) return fail(sentences::browser_failed(opened.error().message));
  return {};
}

Task<void> Visits::open_link(std::string url) {
  auto parsed = core::links::parse_web_url(url);
  if (!parsed || parsed->host.empty()) co_return fail(sentences::not_a_web_link(url));
  const bool linkedin = is_linkedin_page(url);
  // The browser gets the address as parsed and written again, never the raw text.
  QV_CO_CHECK(open(parsed->href));
  if (linkedin) record_open(std::move(url), VisitOrigin::agent);
  co_return Result<void>();
}

Task<void> Visits::open_linkedin(std::string url) {
  auto parsed = core::links::parse_web_url(url);
  if (!url.starts_with(records::linkedin_prefix) || !parsed) co_return fail(sentences::not_a_linkedin_link(url));
  QV_CO_CHECK(open(parsed->href));
  record_open(std::move(url), VisitOrigin::window);
  co_return Result<void>();
}

Task<std::uint64_t> Visits::record(std::vector<SentVisit> visits) {
  return record_in(shared_.scope(), shared_.announce, std::move(visits));
}

void Visits::record_open(std::string url, VisitOrigin origin) {
  runtime::spawn(
      shared_.executor,
      [scope = shared_.scope(), announce = shared_.announce, url = std::move(url), origin]() -> awaitable<void> {
        std::vector<SentVisit> one;
        one.push_back(SentVisit{core::ids::VisitId(text::uuid_v4()), url, records::VisitSource::quorvel, origin, now_ms()});
        auto recorded = co_await record_in(scope, announce, std::move(one));
        if (!recorded)
          logs::record(logs::Level::warn, "open-record-failed", recorded.error().message,
                       nlohmann::ordered_json{{"url", url}});
      },
      "record-open");
}

Task<void> Visits::set_linkedin_plan(std::optional<records::LinkedinPlan> plan) {
  nlohmann::ordered_json change = nlohmann::ordered_json::object();
  change["linkedinPlan"] = plan ? core::json::write(*plan) : nlohmann::ordered_json(nullptr);
  QV_CO_CHECK(co_await update_member_settings(shared_, std::move(change)));
  // The window reloads the counts against the new limits.
  shared_.announce({Topic::visits});
  co_return Result<void>();
}

}  // namespace quorvel::state
