/*
 * Sends profile-view requests and returns the leads in their answers as one list. Both posting
 * calls share in_batches, which cuts the input into chunks, posts each and merges its answer; they
 * differ in path, body and which answer for a repeated lead is kept. The read by time is a single
 * GET.
 */
#include "remote/views.hpp"

#include <algorithm>

#include "core/json/codec.hpp"

namespace quorvel::remote::views {

namespace records = quorvel::core::profile_views;
using json = nlohmann::ordered_json;

namespace {

enum class Repeated : std::uint8_t { last_wins, first_wins };

// With a, b held and a answered again, last_wins gives b, a with the new views, and first_wins
// leaves a, b as they were. The rule also covers repeats within one answer. Each entry scans the
// whole list.
void merge(std::vector<records::LeadViews>& into, std::vector<records::LeadViews> answered, Repeated rule) {
  for (auto& entry : answered) {
    auto same = [&](const records::LeadViews& kept) { return kept.lead.id == entry.lead.id; };
    if (rule == Repeated::first_wins) {
      if (std::ranges::none_of(into, same)) into.push_back(std::move(entry));
    } else {
      std::erase_if(into, same);
      into.push_back(std::move(entry));
    }
  }
}

// Each batch's body from its items, posted in order, each answer awaited before the next is sent.
template <class Item, class Body>
Task<std::vector<records::LeadViews>> in_batches(const cloud::Scope& scope, std::string path,
                                                 const std::vector<Item>& items, Body body_of, Repeated rule) {
  std::vector<records::LeadViews> out;
  // 250 items go as 0 to 99, 100 to 199 and 200 to 249; no items means no request and an empty
  // list.
  for (std::size_t start = 0; start < items.size(); start += batch) {
    const auto end = items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), start + batch));
    const std::vector<Item> chunk(items.begin() + static_cast<std::ptrdiff_t>(start), end);
    const json body = body_of(chunk);
    // A failed batch ends the call with its error, and the leads merged so far are not returned.
    QV_CO_TRY(auto answered, co_await post<records::Viewers>(scope, path, body));
    merge(out, std::move(answered.leads), rule);
  }
  co_return out;
}

}  // namespace

// The viewers are read again for each batch, so the caller's vector must outlive the task.
Task<std::vector<records::LeadViews>> record(const cloud::Scope& scope, const std::vector<records::Viewer>& viewers) {
  auto body_of = [](const std::vector<records::Viewer>& chunk) { return json{{"viewers", core::json::write(chunk)}}; };
  const std::string path = "/profile-views";
  co_return co_await in_batches(scope, path, viewers, body_of, Repeated::last_wins);
}

Task<std::vector<records::LeadViews>> viewers(const cloud::Scope& scope, const std::vector<std::string>& profiles) {
  auto body_of = [](const std::vector<std::string>& chunk) { return json{{"profiles", chunk}}; };
  const std::string path = "/profile-views/viewers";
  co_return co_await in_batches(scope, path, profiles, body_of, Repeated::first_wins);
}

Task<std::vector<records::LeadViews>> list(const cloud::Scope& scope, std::int64_t since) {
  const auto path = path_with_query("/profile-views", {{"since", std::to_string(std::max<std::int64_t>(since, 0))}});
  QV_CO_TRY(auto answered, co_await get<records::Viewers>(scope, path));
  co_return std::move(answered.leads);
}

}  // namespace quorvel::remote::views
