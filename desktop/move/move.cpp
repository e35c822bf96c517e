/*
 * Runs the one-time move of a local database to the cloud and keeps its state for the page to
 * read. Move holds two separately locked parts: the marker, mirrored in cloud.json, and the live
 * status with its table reports. The job waits until run, writer and chat are idle, makes or
 * reuses a safety copy, sends the copy's rows and the live settings, and only then marks the stage
 * moved and lowers the gate. A failure becomes a status and leaves the gate up, so that a later
 * start can try again.
 */
#include "move/move.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <array>
#include <charconv>
#include <chrono>

#include <nlohmann/json.hpp>

#include "agent/assistant.hpp"
#include "analytics/calendar.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/settings.hpp"
#include "storage/db.hpp"
#include "storage/descriptor.hpp"
#include "workers/monitor.hpp"
#include "move/local_tables.hpp"
#include "move/send_pass.hpp"
#include "runtime/runtime.hpp"
#include "storage/settings_words.hpp"
#include "text/utf8.hpp"
#include "workers/writer.hpp"

namespace quorvel {

using quorvel::core::fail;
using quorvel::core::Result;
using Json = nlohmann::ordered_json;

QV_JSON_DEFINE(TableKind)
QV_JSON_DEFINE(Busy)
QV_JSON_DEFINE(Skipped)
QV_JSON_DEFINE(TableReport)
QV_JSON_DEFINE(MoveStatus)
QV_JSON_DEFINE(BackupReport)

std::string_view wire_name(TableKind kind) { return quorvel::core::json::to_word(kind); }

std::optional<TableKind> table_kind_named(std::string_view wire) {
  return quorvel::core::json::from_word<TableKind>(wire);
}

std::string_view busy_word(Busy busy) { return quorvel::core::json::to_word(busy); }

MoveStatus MoveStatus::of(State s) {
  using enum State;
  switch (s) {
    case needed: return move_status::Needed{};
    case waiting: return move_status::Waiting{};
    case copying: return move_status::Copying{};
    case sending: return move_status::Sending{};
    case checking: return move_status::Checking{};
    case failed: return move_status::Failed{};
    case done: return move_status::Done{};
  }
  return {};
}

std::string MoveStatus::reason() const {
  const auto* failed = std::get_if<move_status::Failed>(this);
  return failed ? failed->reason : std::string();
}

// Move

Result<std::shared_ptr<Move>> Move::open(const std::filesystem::path& data_folder,
                                             std::shared_ptr<db::Database> database,
                                             std::shared_ptr<std::atomic<bool>> gate, std::function<void()> notifier) {
  auto path = data_folder / "cloud.json";
  auto read = cloud::load_marker(path);
  cloud::Marker record = read.value_or(cloud::Marker{});
  QV_CHECK(cloud::save_data_move(path, record));
  gate->exchange(record.stage != cloud::Stage::moved);
  return std::make_shared<Move>(data_folder, std::move(database), std::move(gate), std::move(notifier),
                                  std::move(record), !read.has_value());
}

// A record left at moving starts with the status needed too: the status speaks for this process,
// in which no job has run yet, while the record keeps the copy's path for a retry.
Move::Move(std::filesystem::path folder, std::shared_ptr<db::Database> database,
               std::shared_ptr<std::atomic<bool>> gate, std::function<void()> notifier, cloud::Marker record,
               bool marker_missing)
    : folder_(std::move(folder)),
      database_(std::move(database)),
      gate_(std::move(gate)),
      notifier_(std::move(notifier)),
      marker_missing_(marker_missing),
      record_(std::move(record)),
      status_(MoveStatus::of(record_.stage == cloud::Stage::moved ? MoveStatus::State::done
                                                                  : MoveStatus::State::needed)) {}

cloud::Marker Move::data_move() {
  std::lock_guard guard(record_lock_);
  return record_;
}

Result<void> Move::save_data_move(cloud::Marker record) {
  // Held across the file write as well, so that two savers can't leave one record in the file and
  // the other in memory.
  std::lock_guard guard(record_lock_);
  QV_CHECK(cloud::save_data_move(marker_path(), record));
  record_ = std::move(record);
  return {};
}

// The table reports stay as they are, so after a failure the page still gets the counts the move
// had reached. Notifying after the lock is released lets a notifier call status() without locking
// itself out.
void Move::set_status(MoveStatus status) {
  {
    std::lock_guard guard(status_lock_);
    status_ = std::move(status);
  }
  notify();
}

void Move::report(MoveStatus status, const std::vector<TableReport>& reports) {
  auto copied = reports;
  {
    std::lock_guard guard(status_lock_);
    status_ = std::move(status);
    reports_ = std::move(copied);
  }
  notify();
}

std::pair<MoveStatus, std::vector<TableReport>> Move::status() {
  std::lock_guard guard(status_lock_);
  return {status_, reports_};
}

BackupReport Move::answer() {
  // The two locks one after the other, never together: the page may see the stage and the status
  // from slightly different moments.
  const bool needed = data_move().stage != cloud::Stage::moved;
  auto [now, reports] = status();
  return BackupReport{needed, std::move(now), std::move(reports)};
}

namespace move {

namespace {

// Skips one leading plus, which from_chars itself would refuse: "+15" gives 15, while "++15",
// "15ms", empty text and a number too large for 64 bits all give 0.
std::int64_t millis_or_zero(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return 0;
  std::int64_t out = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return out;
}

std::string word_of(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

bool taken(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// VACUUM INTO under the live database's lock: every other user waits until the copy is whole.
// The copy holds the Apify token and the publishing key, so it is first created empty with 0600,
// which VACUUM INTO accepts and keeps.
Result<void> make_copy(db::Database& database, const std::string& path) {
  // O_EXCL makes this fail if the name was taken after copy_path looked, so an existing file is
  // never written over.
  if (file_system::Descriptor created{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
      !created.is_open())
    return fail(path + ": " + std::strerror(errno));
  // Each early return in the lambda ends up in `made`, so one unlink covers them all; without it
  // the empty file would stay behind and use up a name.
  auto made = [&]() -> Result<void> {
    auto c = database.lock();
    QV_TRY(auto stmt, c->prepare("VACUUM INTO ?1"));
    stmt.bind(1, std::string_view(path));
    QV_CHECK(stmt.run());
    return {};
  }();
  // Only the empty file this call made goes; a copy that was written stays.
  if (!made) ::unlink(path.c_str());
  return made;
}

std::vector<Busy> busy_now(const Job& job, writer::Writer* writer) {
  std::vector<Busy> on;
  if (job.monitor) {
    // Only tried, never awaited: the job waits by sleeping between checks.
    auto permit = job.monitor->one_run.try_acquire();
    if (!permit) on.push_back(Busy::run);
  }
  if (writer) {
    std::lock_guard guard(writer->lock);
    if (writer->writing) on.push_back(Busy::writer);
  }
  if (job.assistant && job.assistant->answering()) on.push_back(Busy::chat);
  return on;
}

awaitable<void> sleep_ms(int ms) {
  asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(ms));
  co_await timer.async_wait(use_awaitable);
}

// Steps 4 to 14: the gate, the wait, the copy, the move. Answers the failure sentence, if any.
Task<void> do_move(const Job& job, Move& move, writer::Writer* writer, const cloud::Scope& scope) {
  // The gate goes up before the first busy check, so that work which heeds it can't begin between
  // an idle answer and the copy.
  move.gate()->exchange(true);
  for (;;) {
    auto on = busy_now(job, writer);
    if (on.empty()) break;
    move.set_status(MoveStatus::waiting(std::move(on)));
    co_await sleep_ms(busy_pause_ms.load());
  }

  auto record = move.data_move();
  std::string copy;
  // A recorded copy that still exists keeps a retry on the same rows the earlier attempt was
  // sending; if the file is gone, a fresh copy is made and recorded in its place.
  if (record.copy && taken(*record.copy)) {
    copy = *record.copy;  // an earlier attempt's copy, reused as it is
  } else {
    move.set_status(MoveStatus::of(MoveStatus::State::copying));
    copy = utf8::lossy(copy_path(move.folder(), analytics::day_key(analytics::local_today())).string());
    if (auto made = make_copy(*move.database(), copy); !made)
      co_return fail("the database can't be copied: " + made.error().message);
    // The path is recorded only once the copy is whole. Recording it earlier would let a crash
    // leave a marker that names an unfinished file, which the next attempt would then reuse.
    QV_CO_CHECK(move.save_data_move(cloud::Marker{cloud::Stage::moving, copy}));
  }

  auto opened = open_copy(copy);
  if (!opened) co_return fail("the backup copy can't be read: " + opened.error().message);
  MoveSource source{move.folder() / "knowledge", std::move(opened).value()};

  // Rows come from the copy but settings from the live database, so a retry with an old copy still
  // sends the settings as they are now.
  auto settings = read_local_settings(*move.database());
  if (!settings) co_return fail("the settings can't be read: " + settings.error().message);

  // The reporter owns a reference, so the Move lives as long as anything may still report to it.
  auto self = move.shared_from_this();
  Reporter reporter = [self](MoveStatus status, const std::vector<TableReport>& reports) {
    self->report(std::move(status), reports);
  };
  auto moved = co_await move_to_cloud(source, *settings, scope, reporter);
  if (!moved) co_return fail(moved.error().message);

  // Read afresh because `record` dates from before the copy and may lack its path.
  auto now = move.data_move();
  // The marker is saved before the gate comes down: if the save fails, the job fails with the gate
  // still up and the stage still at moving.
  QV_CO_CHECK(move.save_data_move(cloud::Marker{cloud::Stage::moved, now.copy}));
  move.gate()->exchange(false);
  // move_to_cloud has already reported done, but the marker still said moving then; after this
  // notice the page can ask again and find `needed` false.
  move.set_status(MoveStatus::of(MoveStatus::State::done));
  co_return Result<void>{};
}

awaitable<void> back_up(Job job) {
  if (!require_org(job.cloud.get())) co_return;
  auto scope = job.cloud->scope();
  if (!scope) co_return;
  if (!job.move) co_return;
  auto move = job.move;
  auto* writer = job.writer.get();

  // exchange sets the flag and tells in the same step whether it was set, so of two jobs started
  // together only one enters do_move.
  if (move->data_move().stage != cloud::Stage::moved && !move->running.exchange(true)) {
    auto done = co_await do_move(job, *move, writer, *scope);
    if (!done) move->set_status(MoveStatus::failed(done.error().message));
    move->running.exchange(false);
  }
  // Asks the marker rather than the outcome above, so a job started after the move was already
  // done still announces and wakes the others.
  if (move->data_move().stage == cloud::Stage::moved) {
    job.announce({quorvel::core::Topic::everything});
    if (job.wake_writer) job.wake_writer();
    if (job.wake_differ) job.wake_differ();
  }
}

}  // namespace

Result<void> require_org(Cloud* cloud) {
  if (!cloud || !cloud->scope()) return fail(std::string(sign_in_first));
  return {};
}

Result<LocalSettings> read_local_settings(db::Database& database) {
  namespace json = quorvel::core::json;
  using db::SettingKey;
  LocalSettings out;
  QV_TRY(auto model, settings_words::stored_model(database));
  QV_TRY(auto effort, settings_words::stored_effort(database));
  out.model = word_of(json::write(model));
  out.effort = word_of(json::write(effort));
  auto read = [&](SettingKey key) { return db::read_setting(database, key); };
  QV_TRY(auto budget, read(SettingKey::run_budget));
  out.run_budget = db::count_value(budget).value_or(100);
  QV_TRY(auto comments, read(SettingKey::collect_comments));
  out.collect_comments = db::switch_value(comments, db::WhenAbsent::off);
  QV_TRY(auto auto_run, read(SettingKey::auto_run));
  // "off" gives none and no stored value gives 0. Anything else is read as a number, so "1700"
  // gives 1700 and text that isn't a number gives 0.
  if (auto_run == "off") out.auto_run_since = std::nullopt;
  else out.auto_run_since = auto_run ? millis_or_zero(*auto_run) : 0;
  QV_TRY(auto importance, db::read_importance_levels(database));
  out.importance_high = std::move(importance.high);
  out.importance_medium = std::move(importance.medium);
  out.importance_low = std::move(importance.low);
  QV_TRY(out.instructions, read(SettingKey::instructions));
  QV_TRY(out.daily_limit, db::read_daily_limit(database));
  QV_TRY(out.auto_react, db::read_auto_react(database));
  QV_TRY(out.auto_repost, db::read_auto_repost(database));
  QV_TRY(out.scheduling, db::read_scheduling(database));
  QV_TRY(out.advanced, db::read_advanced(database));
  QV_TRY(out.zezarir_platform, read(SettingKey::zezarir_platform));
  QV_TRY(out.apify_token, read(SettingKey::apify_token));
  QV_TRY(out.zezarir_key, read(SettingKey::zezarir_key));
  return out;
}

// Creates nothing, so the name is free only at the moment of the check; make_copy's exclusive open
// settles it.
std::filesystem::path copy_path(const std::filesystem::path& folder, std::string_view date) {
  const std::string stem = "quorvel-backup-" + std::string(date);
  auto first = folder / (stem + ".db");
  if (!taken(first)) return first;
  for (unsigned n = 2;; ++n) {
    auto next = folder / (stem + "-" + std::to_string(n) + ".db");
    if (!taken(next)) return next;
  }
}

void start(const asio::any_io_executor& ex, Job job) {
  runtime::spawn(ex, [job = std::move(job)]() -> awaitable<void> { co_await back_up(job); }, "back-up");
}

}  // namespace move
}  // namespace quorvel
