#include "workers/differ.hpp"

#include <unistd.h>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "base/app_handle.hpp"
#include "transport/cloud.hpp"
#include "core/texts.hpp"
#include "differ/build.hpp"
#include "remote/diff_leases.hpp"
#include "runtime/blocking.hpp"
#include "runtime/runtime.hpp"

namespace quorvel::differ {
namespace {

using remote::ApiErrorKind;
using remote::diff_leases::Leased;

constexpr std::string_view unnamed_folder = "the diff's id can't name a folder";

awaitable<void> sleep_for(std::chrono::milliseconds wait) {
  asio::steady_timer timer(co_await asio::this_coro::executor, wait);
  auto [ec] = co_await timer.async_wait(use_tuple);
  (void)ec;
}

// Runs both; the first to end gives its value, and the other is dropped where it stands.
template <class A, class B>
awaitable<std::variant<A, B>> first_of(awaitable<A> a, awaitable<B> b) {
  auto ex = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(ex, std::move(a), asio::deferred),
                                                       asio::co_spawn(ex, std::move(b), asio::deferred));
  auto [order, a_error, a_value, b_error, b_value] =
      co_await std::move(group).async_wait(asio::experimental::wait_for_one(), asio::deferred);
  if (order[0] == 0) {
    if (a_error) std::rethrow_exception(a_error);
    co_return std::variant<A, B>(std::in_place_index<0>, std::move(a_value));
  }
  if (b_error) std::rethrow_exception(b_error);
  co_return std::variant<A, B>(std::in_place_index<1>, std::move(b_value));
}

// Waits for either; the other is dropped.
awaitable<void> either(awaitable<void> a, awaitable<void> b) {
  auto ex = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(ex, std::move(a), asio::deferred),
                                                       asio::co_spawn(ex, std::move(b), asio::deferred));
  (void)co_await std::move(group).async_wait(asio::experimental::wait_for_one(), asio::deferred);
}

// Keeps the lease every 30 seconds until the server says it is lost; answers the server's sentence.
awaitable<std::string> keep_lease(cloud::Scope scope, std::string id, std::string lease) {
  for (;;) {
    co_await sleep_for(waits().keep);
    auto kept = co_await remote::diff_leases::keep(scope, id, lease);
    if (kept) continue;
    auto error = std::move(kept).error();
    if (error.kind == ApiErrorKind::conflict) co_return std::move(error.message);
    // Anything else is tried again at the next keep; a signed-out answer forgets the session first.
    (void)remote::settle(*scope.cloud, std::move(error), scope.token);
  }
}

awaitable<Outcome> build_kept(cloud::Scope scope, Leased leased, std::filesystem::path folder, progress::Sink sink) {
  auto building = build(scope, leased.diff, std::move(folder), std::move(sink));
  auto keeping = keep_lease(scope, leased.diff.id, leased.lease);
  auto first = co_await first_of(std::move(building), std::move(keeping));
  if (first.index() == 0) co_return std::move(std::get<0>(first));
  co_return Gone{std::move(std::get<1>(first))};
}

awaitable<void> remove_folder(Differ& differ, std::filesystem::path folder) {
  std::string failed;
  try {
    std::function<std::string()> remove = [folder] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
      return ec && ec != std::errc::no_such_file_or_directory ? ec.message() : std::string();
    };
    failed = co_await runtime::run_blocking(std::move(remove));
  } catch (...) {
    failed = sentences::background_failed;
  }
  if (!failed.empty()) differ.notes("the diff's working folder couldn't be removed: " + failed);
}

void stopped(Differ& differ, const std::string& id, std::string_view reason) {
  differ.notes("the diff " + id + " stopped: " + std::string(reason));
}

// The fail call: a conflict means the lease went elsewhere and is ignored; anything else is settled
// as every call's is, and dropped.
awaitable<void> hand_in_failure(const cloud::Scope& scope, const Leased& leased, const std::string& text) {
  auto failed = co_await remote::diff_leases::fail(scope, leased.diff.id, leased.lease, text);
  if (failed || failed.error().kind == ApiErrorKind::conflict) co_return;
  (void)remote::settle(*scope.cloud, std::move(failed).error(), scope.token);
}

// Hands the order in, again after 30 seconds while the server can't be reached or fails, so that a
// finished build is not thrown away for a passing failure. Answers what ended it.
awaitable<bool> hand_in_order(Differ& differ, cloud::Scope scope, Leased leased, std::vector<core::diffs::Group> groups) {
  for (int attempt = 1;; ++attempt) {
    auto answered = co_await remote::diff_leases::answer(scope, leased.diff.id, leased.lease, groups);
    if (answered) co_return true;
    auto error = std::move(answered).error();
    bool passing = error.kind == ApiErrorKind::unreachable || error.kind == ApiErrorKind::unavailable;
    if (passing && attempt < answer_tries) {
      co_await sleep_for(waits().retry);
      continue;
    }
    switch (error.kind) {
      case ApiErrorKind::conflict:
        stopped(differ, leased.diff.id, error.message);
        break;
      case ApiErrorKind::said: {
        auto text = "The API refused its order: " + error.message;
        co_await hand_in_failure(scope, leased, text);
        break;
      }
      case ApiErrorKind::signed_out: {
        auto sentence = error.message;
        auto settled = remote::settle(*scope.cloud, std::move(error), scope.token);
        if (settled.message != sentence) differ.notes(settled.message);
        break;
      }
      default:
        break;
    }
    co_return true;
  }
}

// The order handed in while the lease is still kept; a keep that finds it lost ends it.
awaitable<void> report_built(Differ& differ, const cloud::Scope& scope, const Leased& leased,
                             std::vector<core::diffs::Group> groups) {
  auto handing = hand_in_order(differ, scope, leased, std::move(groups));
  auto keeping = keep_lease(scope, leased.diff.id, leased.lease);
  auto first = co_await first_of(std::move(handing), std::move(keeping));
  if (first.index() == 1) stopped(differ, leased.diff.id, std::get<1>(first));
}

awaitable<void> one_diff(std::shared_ptr<Differ> differ, cloud::Scope scope, Leased leased) {
  auto sink = progress_sink(differ);
  const auto& id = leased.diff.id;
  if (!names_a_folder(id)) {
    // Leased again if left alone; failed, it stays out of every desktop's way.
    differ->notes("the diff's id " + core::quoted(id) + " can't name a folder");
    const std::string text(unnamed_folder);
    co_await hand_in_failure(scope, leased, text);
  } else {
    auto folder = differ->folder / id;
    auto outcome = co_await build_kept(scope, leased, folder, sink);
    co_await remove_folder(*differ, folder);
    if (auto* built = std::get_if<Built>(&outcome)) {
      co_await report_built(*differ, scope, leased, std::move(built->groups));
    } else if (auto* failed = std::get_if<Failed>(&outcome)) {
      co_await hand_in_failure(scope, leased, failed->text);
    } else {
      stopped(*differ, id, std::get<Gone>(outcome).reason);
    }
  }
  sink(std::nullopt);
  differ->announce({core::Topic::diffs});
}

}  // namespace

void to_standard_error(std::string_view line) {
  std::string text(line);
  text += '\n';
  // One write, so that lines of other threads never cut into it.
  auto written = ::write(STDERR_FILENO, text.data(), text.size());
  (void)written;
}

Waits& waits() {
  static Waits fixed;
  return fixed;
}

bool names_a_folder(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  for (unsigned char c : id)
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  return true;
}

progress::Sink progress_sink(std::shared_ptr<Differ> differ) {
  // Replaced first, so that a listener asking for the progress on the event reads what it carried.
  return [differ](std::optional<Progress> value) {
    auto payload = progress::written(value);
    if (differ->slot) {
      std::lock_guard guard(differ->slot->lock);
      differ->slot->now = std::move(value);
    }
    if (differ->app) differ->app->emit("diff-progress", payload);
  };
}

awaitable<void> work_pass(std::shared_ptr<Differ> differ) {
  for (;;) {
    Cloud* cloud = differ->cloud.get();
    if (!cloud || !cloud->signed_in() || cloud->moving()) co_return;
    auto scope = cloud->scope();
    if (!scope) co_return;
    // The API client has logged a failed lease already, and forgotten a refused session.
    auto leased = co_await remote::diff_leases::lease(*scope, cloud->device());
    if (!leased || !leased.value()) co_return;
    co_await one_diff(differ, std::move(*scope), std::move(*leased.value()));
  }
}

awaitable<void> run(std::shared_ptr<Differ> differ) {
  for (;;) {
    co_await work_pass(differ);
    auto woken = differ->wake.wait();
    auto slept = sleep_for(waits().idle);
    co_await either(std::move(woken), std::move(slept));
  }
}

void start(const asio::any_io_executor& ex, std::shared_ptr<Differ> differ) {
  runtime::spawn(ex, [differ]() -> awaitable<void> { co_await run(differ); }, "differ");
}

void wake(Differ& differ) { differ.wake.notify(); }

}  // namespace quorvel::differ
