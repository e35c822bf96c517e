/*
 * Turns a selection into one or more JSON bodies and posts them in turn, gathering the ids the
 * server answers. A selection either names ids, which id_chunks splits, or stands for a whole set
 * and becomes a single body. Both cancel_many overloads and update_many end in send_chunks, which
 * keeps what was answered before a failure.
 */
#include "remote/bulk.hpp"

#include <algorithm>

#include "core/json/codec.hpp"

namespace quorvel::remote {

namespace bulk = quorvel::core::bulk;
using json = nlohmann::ordered_json;

namespace {

// The bodies of a selection by ids: none for an empty list.
std::vector<json> id_chunks(const std::vector<std::string>& ids) {
  std::vector<json> bodies;
  // With 1000 ids a request, 2500 ids give bodies of 1000, 1000 and 500; the min keeps the last
  // end inside the list.
  for (std::size_t at = 0; at < ids.size(); at += bulk::ids_per_request) {
    auto end = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + bulk::ids_per_request));
    bodies.push_back(json{{"from", "ids"}, {"ids", std::vector<std::string>(ids.begin() + at, end)}});
  }
  return bodies;
}

// Sends the bodies one after another, stopping at the first failure.
template <class Answer>
awaitable<Chunked> send_chunks(cloud::Scope scope, std::string path, std::vector<json> bodies) {
  Chunked out;
  for (auto& body : bodies) {
    auto answer = co_await post<Answer>(scope, path, body);
    if (!answer) {
      out.failure = std::move(answer).error();
      co_return out;
    }
    auto& ids = answer.value().ids;
    out.ids.insert(out.ids.end(), std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end()));
    ++out.answered;
  }
  co_return out;
}

awaitable<Chunked> cancel(const cloud::Scope& scope, std::string_view path, const std::vector<std::string>* ids) {
  // Null and empty differ: a null pointer selects everything, while an empty list gives no bodies,
  // so nothing is sent and the result is empty without a failure.
  auto bodies = ids ? id_chunks(*ids) : std::vector<json>{json{{"from", "all"}}};
  // A plain return, not a coroutine: the work may run after this function has ended, so
  // send_chunks takes its arguments by value.
  return send_chunks<bulk::CancelledIds>(scope, std::string(path), std::move(bodies));
}

}  // namespace

awaitable<Chunked> cancel_many(const cloud::Scope& scope, std::string_view path, const bulk::Schedules& selection) {
  return cancel(scope, path, bulk::named_ids(selection));
}

awaitable<Chunked> cancel_many(const cloud::Scope& scope, std::string_view path, const bulk::Proposals& selection) {
  return cancel(scope, path, bulk::named_ids(selection));
}

namespace review {

awaitable<Chunked> update_many(const cloud::Scope& scope, std::string_view path, const bulk::Activities& selection,
                               const json& extra) {
  std::vector<json> bodies;
  if (const auto* ids = bulk::named_ids(selection))
    bodies = id_chunks(*ids);
  else
    bodies.push_back(json{{"from", "review"}, {"importance", core::json::write(std::get<bulk::Review>(selection).importance)}});
  // Each chunk is a request of its own and needs the extras too. An extra named like a key already
  // in the body would replace it.
  for (auto& body : bodies)
    for (const auto& [key, value] : extra.items()) body[key] = value;
  return send_chunks<bulk::UpdatedIds>(scope, std::string(path), std::move(bodies));
}

}  // namespace review

}  // namespace quorvel::remote
