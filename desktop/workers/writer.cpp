#include "workers/writer.hpp"

#include <algorithm>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "transport/api.hpp"
#include "runtime/runtime.hpp"
#include "writer/write.hpp"

namespace quorvel::writer {

QV_JSON_DEFINE(Leased)

namespace {

using json = nlohmann::ordered_json;

// Runs both, and answers once the first ends; the other is dropped where it stands.
awaitable<std::size_t> first_of(awaitable<void> a, awaitable<void> b) {
  auto ex = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(ex, std::move(a), asio::deferred),
                                                       asio::co_spawn(ex, std::move(b), asio::deferred));
  auto outcome = co_await std::move(group).async_wait(asio::experimental::wait_for_one(), asio::deferred);
  co_return std::get<0>(outcome)[0];
}

awaitable<void> sleep_for(std::chrono::milliseconds wait) {
  asio::steady_timer timer(co_await asio::this_coro::executor, wait);
  auto [ec] = co_await timer.async_wait(use_tuple);
  (void)ec;
}

// The write itself, its error dropped: only the lease loop sees it, and it has nothing to tell.
awaitable<void> write_leased(std::shared_ptr<Writer> writer, cloud::Scope scope, Leased leased, bool& failed) {
  auto written = co_await write_proposal(std::move(scope), *writer->knowledge, *writer->skills, std::move(leased));
  failed = !written;
}

void set_writing(Writer& writer, std::optional<std::string> id) {
  std::lock_guard guard(writer.lock);
  writer.writing = std::move(id);
  (void)writer.stop.clear();
}

// One lease and its write; answers whether the loop may lease again at once.
awaitable<bool> one_turn(std::shared_ptr<Writer> writer) {
  writer->phase = Phase::leasing;
  Cloud* cloud = writer->cloud.get();
  if (!cloud || !cloud->signed_in() || cloud->moving()) co_return false;
  auto scope = cloud->scope();
  if (!scope) co_return false;
  const json empty = json::object();
  // The API client has logged a failed lease already; there is nothing more to do with it.
  auto leased = co_await remote::post<remote::OrNoContent<Leased>>(*scope, "/proposals/lease", empty);
  if (!leased || !*leased) co_return false;

  set_writing(*writer, leased.value()->proposal.id);
  writer->phase = Phase::writing;
  bool failed = false;
  auto writing = write_leased(writer, std::move(*scope), std::move(*leased.value()), failed);
  auto stopped = writer->stop.wait();
  auto first = co_await first_of(std::move(writing), std::move(stopped));
  set_writing(*writer, std::nullopt);
  writer->announce({core::Topic::proposals});
  // A stopped write sent nothing and counts as ended well.
  co_return first == 1 || !failed;
}

}  // namespace

std::chrono::milliseconds& idle_wait() {
  static std::chrono::milliseconds wait{std::chrono::minutes(5)};
  return wait;
}

void wake(Writer& writer) { writer.wake.notify(); }

void stop_cancelled(Writer& writer, std::span<const std::string> ids) {
  std::lock_guard guard(writer.lock);
  if (writer.writing && std::ranges::find(ids, *writer.writing) != ids.end()) writer.stop.notify();
}

awaitable<void> lease_loop(std::shared_ptr<Writer> writer) {
  for (;;) {
    if (co_await one_turn(writer)) continue;
    writer->phase = Phase::waiting;
    auto woken = writer->wake.wait();
    auto slept = sleep_for(idle_wait());
    co_await first_of(std::move(woken), std::move(slept));
  }
}

awaitable<void> run(std::shared_ptr<Writer> writer) { co_await lease_loop(std::move(writer)); }

void start(const asio::any_io_executor& ex, std::shared_ptr<Writer> writer) {
  runtime::spawn(ex, [writer]() -> awaitable<void> { co_await run(writer); }, "writer");
}

}  // namespace quorvel::writer
