// The companies service's look-up: a company's LinkedIn page read through HarvestAPI's actor on
// Apify with the organisation's own token, its details stored on the server. Nothing is written
// before the details request, so a failed look-up leaves the company as it was.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "apify/client.hpp"
#include "transport/cloud.hpp"
#include "core/company_lookup.hpp"
#include "core/json/codec.hpp"
#include "remote/companies.hpp"
#include "remote/settings.hpp"
#include "runtime/runtime.hpp"
#include "state/companies.hpp"
#include "state/shared.hpp"
#include "storage/logs.hpp"

namespace quorvel::state {

namespace records = quorvel::core::companies;
namespace lookup = quorvel::core::company_lookup;
using quorvel::core::fail;
using quorvel::core::Topic;

struct Companies::Running {
  std::mutex lock;
  std::set<std::string> ids;

  bool claim(const std::string& id) {
    std::lock_guard guard(lock);
    return ids.insert(id).second;
  }
  void release(const std::string& id) {
    std::lock_guard guard(lock);
    ids.erase(id);
  }
};

std::shared_ptr<Companies::Running> Companies::running_look_ups() { return std::make_shared<Running>(); }

namespace {

inline constexpr std::string_view no_apify_token = "add your Apify API token in Settings first";

// What a look-up works with, copied so that one started in the background outlives its caller.
struct Handles {
  asio::any_io_executor executor;
  std::shared_ptr<Cloud> cloud;
  Announcer announce;
  std::string apify_base;
};

Handles handles_of(const Shared& shared) {
  return {shared.executor, shared.cloud, shared.announce, shared.apify_base};
}

std::string harvest_failed(const apify::ApifyError& error) { return "HarvestAPI failed: " + error.sentence(); }

Task<records::Company> look_up_with(Handles handles, std::string id) {
  if (!handles.cloud) co_return fail(std::string(cloud::sentences::signed_out));
  QV_CO_TRY(auto scope, handles.cloud->scope());
  QV_CO_TRY(auto company, co_await remote::companies::company(scope, id));
  if (!company) co_return fail(std::string(records::no_such_company));
  QV_CO_TRY(auto token, co_await remote::settings::apify_token(scope));
  if (!token) co_return fail(std::string(no_apify_token));

  // A client of its own for this look-up, with the look-up's run time-out.
  const auto client = handles.apify_base.empty()
                          ? std::make_unique<apify::Apify>(handles.executor, std::move(*token), apify::limits::look_up)
                          : std::make_unique<apify::Apify>(handles.executor, handles.apify_base, std::move(*token),
                                                           apify::limits::look_up);
  apify::Value input = {{"companies", apify::Value::array({company->linkedin_url})}};
  auto running = apify::run_actor(*client, std::string(apify::actors::company), std::move(input), lookup::max_items,
                                  lookup::charge_cap_usd);
  auto finished = co_await std::move(running);
  if (!finished) co_return fail(harvest_failed(finished.error()));
  const auto& items = finished->items;
  if (items.empty()) co_return fail("HarvestAPI found no company at " + company->linkedin_url);

  const auto body = core::json::write(lookup::lookup_of(items.front(), items.size(), finished->run.usage_total_usd));
  QV_CO_TRY(auto stored, co_await remote::companies::store_details(scope, id, body));
  if (!stored) co_return fail(std::string(records::no_such_company));
  handles.announce({Topic::companies});
  co_return std::move(*stored);
}

}  // namespace

Task<records::Company> Companies::look_up(std::string id) {
  auto looked = look_up_with(handles_of(shared_), std::move(id));
  co_return co_await std::move(looked);
}

void Companies::look_up_in_background(std::string id) {
  if (!running_->claim(id)) return;
  runtime::spawn(
      shared_.executor,
      [handles = handles_of(shared_), running = running_, id = std::move(id)]() -> awaitable<void> {
        // Released however the task ends, so that a later follow may look the company up again.
        struct Release {
          Running& running;
          const std::string& id;
          ~Release() { running.release(id); }
        } release{*running, id};
        auto looked = look_up_with(handles, id);
        auto outcome = co_await std::move(looked);
        if (!outcome)
          logs::record(logs::Level::warn, "company-look-up-failed", outcome.error().message,
                       nlohmann::ordered_json{{"company", id}});
      },
      "company-look-up");
}

}  // namespace quorvel::state
