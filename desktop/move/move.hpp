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
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/record.hpp"
#include "base/announce.hpp"
#include "core/result.hpp"
#include "move/marker.hpp"
#include "runtime/asio.hpp"

namespace quorvel {

class Assistant;
class Cloud;
class Monitor;
namespace db {
class Database;
}
namespace writer {
struct Writer;
}

namespace records = quorvel::core::json;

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
constexpr auto describe(TableKind) {
  using enum TableKind;
  using records::word;
  return records::enumeration<TableKind>(
      "A kind of local data that moves.", word(leads, "leads"), word(blocklist, "blocklist"), word(tags, "tags"),
      word(notes, "notes"), word(runs, "runs"), word(scrapes, "scrapes"), word(usage, "usage"),
      word(researches, "researches"), word(activities, "activities"), word(activity_tags, "activity-tags"),
      word(proposals, "proposals"), word(choices, "choices"), word(transcripts, "transcripts"),
      word(engagements, "engagements"), word(schedules, "schedules"), word(responses, "responses"),
      word(profile_views, "profile-views"), word(refs, "refs"), word(chats, "chats"), word(messages, "messages"),
      word(message_images, "message-images"), word(links, "links"), word(files, "files"));
}
QV_JSON(TableKind);
inline constexpr std::size_t table_kind_count = 23;
std::string_view wire_name(TableKind kind);
std::optional<TableKind> table_kind_named(std::string_view wire);
inline TableKind table_kind_at(std::size_t code) { return static_cast<TableKind>(code); }

// What the move job waits for, in the order it is reported.
enum class Busy : std::uint8_t { run, writer, chat };
constexpr auto describe(Busy) {
  using enum Busy;
  return records::enumeration<Busy>("What the move waits for.", records::word(run, "run"),
                                    records::word(writer, "writer"), records::word(chat, "chat"));
}
QV_JSON(Busy);
std::string_view busy_word(Busy busy);

struct Skipped {
  std::string id;
  std::string reason;
  friend bool operator==(const Skipped&, const Skipped&) = default;
  static constexpr auto describe() {
    // Named apart from the bulk actions' Skipped, which the page's schemas also carry.
    return records::record<Skipped>("A row the server did not take.", records::field<&Skipped::id>("id"),
                                    records::field<&Skipped::reason>("reason", "Why, in the server's words."))
        .named("SkippedRow");
  }
};
QV_JSON(Skipped);

struct TableReport {
  TableKind table = TableKind::leads;
  std::uint64_t total = 0;
  std::uint64_t sent = 0;
  std::uint64_t merged = 0;
  std::vector<Skipped> skipped;
  friend bool operator==(const TableReport&, const TableReport&) = default;
  static constexpr auto describe() {
    return records::record<TableReport>(
        "How one kind's rows moved.", records::field<&TableReport::table>("table"),
        records::field<&TableReport::total>("total", "Its rows on this computer."),
        records::field<&TableReport::sent>("sent", "The rows sent so far."),
        records::field<&TableReport::merged>("merged", "The rows the server merged with ones it had."),
        records::field<&TableReport::skipped>("skipped", "The rows it did not take."));
  }
};
QV_JSON(TableReport);

// The states of MoveStatus.
namespace move_status {
struct Needed {
  static constexpr auto describe() { return records::record<Needed>("Nothing has run since the app started."); }
};
struct Waiting {
  std::vector<Busy> on;
  static constexpr auto describe() {
    return records::record<Waiting>("A run, the writer or a chat answer is in progress.",
                                    records::field<&Waiting::on>("on", "What it waits for."));
  }
};
struct Copying {
  static constexpr auto describe() { return records::record<Copying>("The safety copy is being written."); }
};
struct Sending {
  TableKind table = TableKind::leads;
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  static constexpr auto describe() {
    return records::record<Sending>("One kind's rows go to the server.", records::field<&Sending::table>("table"),
                                    records::field<&Sending::sent>("sent"), records::field<&Sending::total>("total"));
  }
};
struct Checking {
  TableKind table = TableKind::leads;
  static constexpr auto describe() {
    return records::record<Checking>("The server is asked whether one kind's rows arrived.",
                                     records::field<&Checking::table>("table"));
  }
};
struct Failed {
  std::string reason;
  static constexpr auto describe() {
    return records::record<Failed>("The move ended without finishing.", records::field<&Failed::reason>("reason"));
  }
};
struct Done {
  static constexpr auto describe() { return records::record<Done>("The data is in the organisation."); }
};
}  // namespace move_status

struct MoveStatus : std::variant<move_status::Needed, move_status::Waiting, move_status::Copying,
                                 move_status::Sending, move_status::Checking, move_status::Failed,
                                 move_status::Done> {
  using variant::variant;
  MoveStatus() : variant(move_status::Needed{}) {}

  // The states, in the order of the alternatives.
  enum class State : std::uint8_t {
    needed,    // nothing has run since start-up
    waiting,   // a run, the writer or a chat answer is in progress: `on`
    copying,   // the safety copy is being written
    sending,   // one kind's rows go to the server: `table`, `sent` of `total`
    checking,  // the server is asked whether one kind's rows arrived: `table`
    failed,    // the job ended with `reason`
    done,      // the data is in the organisation
  };
  State state() const { return static_cast<State>(index()); }
  // Why a failed move ended; empty in every other state.
  std::string reason() const;

  // A state without fields of its own: needed, copying or done.
  static MoveStatus of(State s);
  static MoveStatus waiting(std::vector<Busy> on) { return move_status::Waiting{std::move(on)}; }
  static MoveStatus sending(TableKind t, std::uint64_t sent, std::uint64_t total) {
    return move_status::Sending{t, sent, total};
  }
  static MoveStatus checking(TableKind t) { return move_status::Checking{t}; }
  static MoveStatus failed(std::string reason) { return move_status::Failed{std::move(reason)}; }

  static constexpr auto describe() {
    using namespace move_status;
    return records::tagged<MoveStatus>("state", "Where the move to the cloud stands.", records::kind<Needed>("needed"),
                                       records::kind<Waiting>("waiting"), records::kind<Copying>("copying"),
                                       records::kind<Sending>("sending"), records::kind<Checking>("checking"),
                                       records::kind<Failed>("failed"), records::kind<Done>("done"));
  }
};
QV_JSON(MoveStatus);

// The answer of the `backup` command.
struct BackupReport {
  bool needed = false;
  MoveStatus status;
  std::vector<TableReport> tables;
  static constexpr auto describe() {
    return records::record<BackupReport>(
        "Where the move of this computer's data to the cloud stands.",
        records::field<&BackupReport::needed>("needed", "Whether the data still has to move: the window waits."),
        records::field<&BackupReport::status>("status"),
        records::field<&BackupReport::tables>("tables", "Each kind's rows, once the move reached them."));
  }
};
QV_JSON(BackupReport);

using Reporter = std::function<void(MoveStatus, const std::vector<TableReport>&)>;

class Move : public std::enable_shared_from_this<Move> {
 public:
  // Reads cloud.json (a file that is missing or does not read is "needed" with no copy), writes it
  // back at once, and sets the gate unless the stage is "moved". Fails with the sentence of a write
  // that failed.
  static quorvel::core::Result<std::shared_ptr<Move>> open(const std::filesystem::path& data_folder,
                                                            std::shared_ptr<db::Database> database,
                                                            std::shared_ptr<std::atomic<bool>> gate,
                                                            std::function<void()> notifier);

  Move(std::filesystem::path folder, std::shared_ptr<db::Database> database, std::shared_ptr<std::atomic<bool>> gate,
         std::function<void()> notifier, cloud::Marker record, bool marker_missing);

  cloud::Marker data_move();
  // Writes cloud.json first; the record in memory changes only when the write succeeded.
  quorvel::core::Result<void> save_data_move(cloud::Marker record);

  // Each replaces under the status lock, then announces outside it.
  void set_status(MoveStatus status);
  void report(MoveStatus status, const std::vector<TableReport>& reports);
  std::pair<MoveStatus, std::vector<TableReport>> status();

  // The answer of the `backup` command.
  BackupReport answer();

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

namespace move {

inline constexpr std::string_view sign_in_first = "Sign in, and choose the org your data goes to, first.";

// What the move's job works with: the connection, what it waits for, and whom it tells when done.
struct Job {
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<Monitor> monitor;
  std::shared_ptr<Assistant> assistant;
  Announcer announce;
  std::function<void()> wake_writer;
  std::function<void()> wake_differ;
  std::shared_ptr<Move> move;  // none: start-up has not made the move yet
  std::shared_ptr<writer::Writer> writer;
};

// The signed-in member's token and organisation exist; else the sentence above.
quorvel::core::Result<void> require_org(Cloud* cloud);

quorvel::core::Result<LocalSettings> read_local_settings(db::Database& database);

// "quorvel-backup-{date}.db", else with "-2", "-3", … for the first name not taken.
std::filesystem::path copy_path(const std::filesystem::path& folder, std::string_view date);

// How long the job sleeps between busy checks; tests shorten it.
inline std::atomic<int> busy_pause_ms{1000};

// Starts the job on the runtime and answers at once.
void start(const asio::any_io_executor& ex, Job job);

}  // namespace move
}  // namespace quorvel
