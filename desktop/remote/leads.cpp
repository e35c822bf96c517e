#include "remote/leads.hpp"

#include <algorithm>
#include <map>

#include "core/json/codec.hpp"
#include "remote/streamed.hpp"

namespace quorvel::remote::leads {
namespace {
// A change's answer: an object of whole numbers under names the application does not rely on.
struct Counted {
  std::uint64_t sum = 0;
};
}  // namespace
}  // namespace quorvel::remote::leads

namespace quorvel::cloud {
template <>
struct Reader<remote::leads::Counted> {
  static std::optional<remote::leads::Counted> read(std::string_view text) {
    auto counts = core::json::read_any<std::map<std::string, std::uint64_t>>(text);
    if (!counts.ok()) return std::nullopt;
    remote::leads::Counted counted;
    for (const auto& [name, value] : counts.value()) counted.sum += value;
    return counted;
  }
};
}  // namespace quorvel::cloud

namespace quorvel::remote::leads {

namespace {

using json = nlohmann::ordered_json;

// The references in chunks of batch_size, each a JSON array, in their order.
std::vector<json> chunks_of(const std::vector<std::string>& refs) {
  std::vector<json> chunks;
  for (std::size_t at = 0; at < refs.size(); at += core::leads::batch_size) {
    auto end = refs.begin() + static_cast<std::ptrdiff_t>(std::min(refs.size(), at + core::leads::batch_size));
    chunks.emplace_back(std::vector<std::string>(refs.begin() + static_cast<std::ptrdiff_t>(at), end));
  }
  return chunks;
}

// Adds one chunk's outcome; false when it failed, which ends the run.
template <class T, class Count>
bool add_up(Summed& summed, Result<T> outcome, Count count) {
  if (!outcome.ok()) {
    summed.failure = std::move(outcome).error();
    return false;
  }
  summed.count += count(outcome.value());
  ++summed.answered;
  return true;
}

}  // namespace

namespace records = quorvel::core::leads;

// Tens of megabytes for a large organisation: read a lead at a time.
Task<records::Leads> all(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<Streamed<&records::Leads::leads>>(scope, "/leads/all"));
  co_return std::move(listed.value);
}

// Nine in ten of the leads, for a large organisation megabytes: read a candidate at a time too.
Task<records::Candidates> candidates(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<Streamed<&records::Candidates::leads>>(scope, "/runs/candidates"));
  co_return std::move(listed.value);
}

Task<core::leads::AddedBatch> add(const cloud::Scope& scope, const core::leads::NewLeads& batch) {
  return post<core::leads::AddedBatch>(scope, "/leads", core::json::write(batch));
}

Task<core::search::Page> archived(const cloud::Scope& scope, const std::optional<std::string>& search,
                                  const std::optional<std::string>& from, std::uint32_t limit) {
  return get<core::search::Page>(
      scope, path_with_query("/leads", {{"archived", "true"}, {"search", search}, {"from", from}, {"limit", std::to_string(limit)}}));
}

awaitable<Summed> post_action(const cloud::Scope& scope, std::string_view action, const std::vector<std::string>& refs) {
  const std::string path = "/leads/" + std::string(action);
  Summed summed;
  auto chunks = chunks_of(refs);
  for (auto& chunk : chunks) {
    // Built before the await: a braced list inside it does not compile in GCC 12's coroutines.
    json body = {{"leads", std::move(chunk)}};
    auto outcome = co_await post<Counted>(scope, path, body);
    if (!add_up(summed, std::move(outcome), [](const Counted& c) { return c.sum; })) break;
  }
  co_return summed;
}

awaitable<Summed> set_owner(const cloud::Scope& scope, const std::vector<std::string>& refs, const std::string& owner) {
  Summed summed;
  auto chunks = chunks_of(refs);
  for (auto& chunk : chunks) {
    json body = {{"leads", std::move(chunk)}, {"owner", owner}};
    auto outcome = co_await put<core::leads::Assigned>(scope, "/leads/owner", body);
    if (!add_up(summed, std::move(outcome), [](const core::leads::Assigned& a) { return a.assigned; })) break;
  }
  co_return summed;
}

Task<std::optional<core::leads::Lead>> lead(const cloud::Scope& scope, const std::string& lead_id) {
  return get<std::optional<core::leads::Lead>>(scope, "/leads/" + encode(lead_id));
}

Task<core::profile::Cost> cost(const cloud::Scope& scope, const std::string& lead_id) {
  return get<core::profile::Cost>(scope, "/leads/" + encode(lead_id) + "/cost");
}

Task<core::leads::LeadFound> find(const cloud::Scope& scope, const std::string& profile) {
  return get<core::leads::LeadFound>(scope, path_with_query("/leads/find", {{"profile", profile}}));
}

Task<core::leads::Blacklist> blocklist(const cloud::Scope& scope) {
  return get<core::leads::Blacklist>(scope, "/blacklist");
}

Task<core::leads::Blacklisted> block(const cloud::Scope& scope, const std::string& text) {
  json body = {{"text", text}};
  return post<core::leads::Blacklisted>(scope, "/blacklist", body);
}

Task<bool> unblock(const cloud::Scope& scope, const std::string& profile) {
  // Built before the await: a braced list inside it does not compile in GCC 12's coroutines.
  const std::string path = path_with_query("/blacklist", {{"profile", profile}});
  auto outcome = co_await del<Unsettled<void>>(scope, path);
  if (!outcome && outcome.error().kind == ApiErrorKind::not_found) co_return false;
  QV_CO_CHECK(settled<void>(scope, std::move(outcome)));
  co_return true;
}

}  // namespace quorvel::remote::leads
