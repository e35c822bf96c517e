/*
 * Carries the copy's rows to the server in two passes under one import. The first goes through the
 * kinds in order, resumes each after the last key the server reports, and sends page by page in
 * size-limited chunks. The settings follow, then the second pass asks for each kind which keys are
 * missing and sends those once more. The import is finished only when no key is left missing, and
 * the first error ends the whole move.
 */
#include "move/send_pass.hpp"

#include <algorithm>
#include <string>

#include "move/imports.hpp"

namespace quorvel {

using quorvel::core::fail;
using quorvel::core::Result;
using Json = nlohmann::ordered_json;

namespace {

quorvel::core::Error copy_unreadable(const quorvel::core::Error& e) {
  return quorvel::core::Error{"the backup copy can't be read: " + e.message};
}

// Sends the rows in chunks, each named by its own last key; answers the landings in order.
Task<std::vector<imports::Landing>> send_chunks(const cloud::Scope& scope, const std::string& import,
                                                             TableKind kind, std::vector<Row> rows) {
  std::vector<imports::Landing> landings;
  for (auto& chunk : split_rows(std::move(rows))) {
    Json records = Json::array();
    for (auto& row : chunk) records.push_back(std::move(row.record));
    // Only the records were moved out of the chunk, so its last row still has the key that names
    // it.
    QV_CO_TRY(auto landing, co_await imports::send_rows(scope, import, kind, chunk.back().key, std::move(records)));
    landings.push_back(std::move(landing));
  }
  co_return landings;
}

}  // namespace

// Keeps the order and starts a new chunk when the next row would pass the limit. With a limit of
// 100, rows of 60, 30, 120 and 10 bytes give [60, 30], [120] and [10]: a row over the limit
// travels alone. An empty page gives no chunks, and no chunk is ever empty.
std::vector<std::vector<Row>> split_rows(std::vector<Row> page, std::size_t limit) {
  std::vector<std::vector<Row>> chunks;
  std::size_t size = 0;
  for (auto& row : page) {
    const std::size_t bytes = row.record.dump().size();
    if (!chunks.empty() && !chunks.back().empty() && size + bytes > limit) {
      chunks.emplace_back();
      size = 0;
    }
    if (chunks.empty()) chunks.emplace_back();
    chunks.back().push_back(std::move(row));
    size += bytes;
  }
  return chunks;
}

Task<std::vector<TableReport>> move_to_cloud(const MoveSource& source, const LocalSettings& settings,
                                                          const cloud::Scope& scope, Reporter report) {
  LocalTables tables(source);
  QV_CO_TRY(auto import, co_await imports::start_import(scope, scope.cloud->device()));

  std::vector<TableReport> finished;
  for (std::size_t code = 0; code < table_kind_count; ++code) {
    const auto kind = table_kind_at(code);
    auto total = tables.count(kind);
    if (!total) co_return fail(copy_unreadable(total.error()));
    TableReport current{.table = kind, .total = *total};
    std::string last;
    auto progress = std::find_if(import.tables.begin(), import.tables.end(),
                                 [kind](const imports::Progress& p) { return p.name == kind; });
    if (progress != import.tables.end()) {
      last = progress->last;
      current.sent = static_cast<std::uint64_t>(std::max<std::int64_t>(progress->sent, 0));
    }
    for (;;) {
      auto shown = finished;
      shown.push_back(current);
      // A resumed count may exceed the copy's total, so the shown figure is capped. The report
      // also runs once more after the last page, before the empty page ends the loop.
      report(MoveStatus::sending(kind, std::min(current.sent, current.total), current.total), shown);
      auto page = tables.rows_after(kind, last, rows_per_batch(kind));
      if (!page) co_return fail(copy_unreadable(page.error()));
      if (page->empty()) break;
      last = page->back().key;
      const auto rows = page->size();
      QV_CO_TRY(auto landings, co_await send_chunks(scope, import.id, kind, std::move(*page)));
      // Counts the whole page, including rows the server merged or skipped; those are tallied
      // separately below.
      current.sent += rows;
      for (auto& landing : landings) {
        current.merged += landing.merged;
        for (auto& s : landing.skipped) current.skipped.push_back(std::move(s));
      }
    }
    finished.push_back(std::move(current));
  }

  QV_CO_CHECK(co_await imports::send_settings(scope, import.id, settings));

  for (std::size_t code = 0; code < table_kind_count; ++code) {
    const auto kind = table_kind_at(code);
    report(MoveStatus::checking(kind), finished);
    // Starts from the first key even when sending resumed midway, so rows from an earlier attempt
    // are checked as well.
    std::string after;
    for (;;) {
      auto keys = tables.keys_after(kind, after, check_page);
      if (!keys) co_return fail(copy_unreadable(keys.error()));
      if (keys->empty()) break;
      after = keys->back();
      QV_CO_TRY(auto missing, co_await imports::check_rows(scope, import.id, kind, *keys));
      if (missing.empty()) continue;
      auto rows = tables.rows_with_keys(kind, missing);
      if (!rows) co_return fail(copy_unreadable(rows.error()));
      // A key the copy doesn't hold gives no row, and the second check reports it again.
      if (!rows->empty()) {
        QV_CO_CHECK(co_await send_chunks(scope, import.id, kind, std::move(*rows)));
      }
      // Asks only about the keys that were missing. One resend is all they get: a key still absent
      // ends the move before finish_import.
      QV_CO_TRY(auto still, co_await imports::check_rows(scope, import.id, kind, missing));
      if (!still.empty())
        co_return fail(std::to_string(still.size()) + " rows of " + std::string(wire_name(kind)) +
                       " didn't reach the cloud. Try again.");
    }
  }

  QV_CO_CHECK(co_await imports::finish_import(scope, import.id));
  report(MoveStatus::of(MoveStatus::State::done), finished);
  co_return finished;
}

}  // namespace quorvel
