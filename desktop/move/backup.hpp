#pragma once
// The one-time move of this computer's local data into the organisation: the stage kept in
// cloud.json, the live status of the move job and its table reports, the gate the rest of the
// application holds still on, and the job that makes the safety copy and runs the move.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "move/marker.hpp"
#include "runtime/asio.hpp"

namespace quorvel {

class AppState;
namespace db {
class Database;
}

// The kinds of local data that move, in the order the move takes them.
enum class TableKind : std::uint8_t {
  leads,
  blocklist,
  tags,
  notes,
  runs,
  scrapes,
  usage,
  researches,
  activities,
  activity_tags,
  proposals,
  choices,
  transcripts,
  engagements,
  schedules,
  responses,
  profile_views,
  refs,
  chats,
  messages,
  message_images,
  links,
  files,  // the knowledge folder's "files", not a table
};
inline constexpr std::size_t table_kind_count = 23;
std::string_view wire_name(TableKind kind);
std::optional<TableKind> table_kind_named(std::string_view wire);
inline TableKind table_kind_at(std::size_t code) { return static_cast<TableKind>(code); }

// What the move job waits for, in the order it is reported.
enum class Busy : std::uint8_t { run, writer, chat };
std::string_view busy_word(Busy busy);

struct Skipped {
  std::string id;
  std::string reason;
  friend bool operator==(const Skipped&, const Skipped&) = default;
};

struct TableReport {
  TableKind table = TableKind::leads;
  std::uint64_t total = 0;
  std::uint64_t sent = 0;
  std::uint64_t merged = 0;
  std::vector<Skipped> skipped;
  friend bool operator==(const TableReport&, const TableReport&) = default;
};

struct MoveStatus {
  enum class State : std::uint8_t {
    needed,    // nothing has run since start-up
    waiting,   // a run, the writer or a chat answer is in progress: `on`
    copying,   // the safety copy is being written
    sending,   // one kind's rows go to the server: `table`, `sent` of `total`
    checking,  // the server is asked whether one kind's rows arrived: `table`
    failed,    // the job ended with `reason`
    done,      // the data is in the organisation
  };
  State state = State::needed;
  std::vector<Busy> on;
  TableKind table = TableKind::leads;
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  std::string reason;

  static MoveStatus of(State s) { return MoveStatus{.state = s}; }
  static MoveStatus waiting(std::vector<Busy> on) { return MoveStatus{.state = State::waiting, .on = std::move(on)}; }
  static MoveStatus sending(TableKind t, std::uint64_t sent, std::uint64_t total) {
    return MoveStatus{.state = State::sending, .table = t, .sent = sent, .total = total};
  }
  static MoveStatus checking(TableKind t) { return MoveStatus{.state = State::checking, .table = t}; }
  static MoveStatus failed(std::string reason) { return MoveStatus{.state = State::failed, .reason = std::move(reason)}; }
};

nlohmann::ordered_json status_json(const MoveStatus& status);
nlohmann::ordered_json reports_json(const std::vector<TableReport>& reports);

using Reporter = std::function<void(MoveStatus, const std::vector<TableReport>&)>;

class Backup : public std::enable_shared_from_this<Backup> {
 public:
  // Reads cloud.json (a file that is missing or does not read is "needed" with no copy), writes it
  // back at once, and sets the gate unless the stage is "moved". Fails with the sentence of a write
  // that failed.
  static quorvel::core::Result<std::shared_ptr<Backup>> open(const std::filesystem::path& data_folder,
                                                            std::shared_ptr<db::Database> database,
                                                            std::shared_ptr<std::atomic<bool>> gate,
                                                            std::function<void()> notifier);

  Backup(std::filesystem::path folder, std::shared_ptr<db::Database> database, std::shared_ptr<std::atomic<bool>> gate,
         std::function<void()> notifier, cloud::Marker record, bool marker_missing);

  cloud::Marker data_move();
  // Writes cloud.json first; the record in memory changes only when the write succeeded.
  quorvel::core::Result<void> save_data_move(cloud::Marker record);

  // Each replaces under the status lock, then announces outside it.
  void set_status(MoveStatus status);
  void report(MoveStatus status, const std::vector<TableReport>& reports);
  std::pair<MoveStatus, std::vector<TableReport>> status();

  // The answer of the `backup` command.
  nlohmann::ordered_json answer();

  bool marker_missing() const { return marker_missing_; }
  std::filesystem::path marker_path() const { return folder_ / "cloud.json"; }
  const std::filesystem::path& folder() const { return folder_; }
  const std::shared_ptr<db::Database>& database() const { return database_; }
  const std::shared_ptr<std::atomic<bool>>& gate() const { return gate_; }
  void notify() const {
    if (notifier_) notifier_();
  }

  std::atomic<bool> running{false};  // set while a job does the work

 private:
  std::filesystem::path folder_;
  std::shared_ptr<db::Database> database_;
  std::shared_ptr<std::atomic<bool>> gate_;
  std::function<void()> notifier_;
  const bool marker_missing_;

  std::mutex record_lock_;
  cloud::Marker record_;

  std::mutex status_lock_;
  MoveStatus status_;
  std::vector<TableReport> reports_;
};

// The local settings as the move carries them to the server.
struct LocalSettings {
  std::string model;   // the model's word
  std::string effort;  // the effort's word
  std::uint32_t run_budget = 100;
  bool collect_comments = false;
  std::optional<std::int64_t> auto_run_since;  // none: automatic runs are off
  std::optional<std::string> importance_high;
  std::optional<std::string> importance_medium;
  std::optional<std::string> importance_low;
  std::optional<std::string> instructions;
  std::optional<std::uint32_t> daily_limit;
  bool auto_react = false;
  bool auto_repost = false;
  bool scheduling = true;
  bool advanced = false;
  std::optional<std::string> zezarir_platform;
  std::optional<std::string> apify_token;
  std::optional<std::string> zezarir_key;
};

namespace backup {

inline constexpr std::string_view sign_in_first = "Sign in, and choose the org your data goes to, first.";

// The signed-in member's token and organisation exist; else the sentence above.
quorvel::core::Result<void> require_org(AppState& state);

quorvel::core::Result<LocalSettings> read_local_settings(db::Database& database);

// "quorvel-backup-{date}.db", else with "-2", "-3", … for the first name not taken.
std::filesystem::path copy_path(const std::filesystem::path& folder, std::string_view date);

// How long the job sleeps between busy checks; tests shorten it.
inline std::atomic<int> busy_pause_ms{1000};

// Starts the job on the runtime and answers at once.
void start(const asio::any_io_executor& ex, std::shared_ptr<AppState> state);

}  // namespace backup
}  // namespace quorvel
