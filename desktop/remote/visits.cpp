/*
 * Posts visits in batches, one at a time, adding up how many were recorded and stopping at the
 * first failure.
 */
#include "remote/visits.hpp"

#include <algorithm>
#include <utility>

#include "core/json/codec.hpp"

namespace quorvel::remote::visits {

using json = nlohmann::ordered_json;
namespace records = quorvel::core::visits;

awaitable<Batches> record(cloud::Scope scope, std::vector<records::SentVisit> visits) {
  Batches batches;
  for (std::size_t from = 0; from < visits.size(); from += batch_size) {
    json batch = json::array();
    const std::size_t to = std::min(visits.size(), from + batch_size);
    for (std::size_t i = from; i < to; ++i) batch.push_back(core::json::write(visits[i]));
    const json body = {{"visits", std::move(batch)}};
    auto answered = co_await post<records::Recorded>(scope, "/visits", body);
    if (!answered) {
      // The failure is put beside the count, not in its place: if the second batch of 250 visits
      // fails, the first batch's count stays and the last 50 are not sent.
      batches.failure = std::move(answered).error();
      break;
    }
    batches.recorded += answered.value().recorded;
  }
  co_return batches;
}

}  // namespace quorvel::remote::visits
