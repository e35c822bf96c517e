#pragma once
// The event log's file: its entries, its shared state, and the append, compaction and read that
// logs::record and the export use. Most code needs only logs.hpp.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "storage/descriptor.hpp"
#include "storage/logs.hpp"

namespace quorvel::logs {

// One line of the log.
struct Entry {
  std::int64_t at = 0;  // milliseconds since 1970
  Level level = Level::info;
  std::string event;
  std::string message;
  nlohmann::ordered_json context;
};

// The one shared state of the log. Every read, append and rewrite of the file happens under lock.
struct Log {
  explicit Log(std::filesystem::path file) : path(std::move(file)) {}
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  std::filesystem::path path;
  std::mutex lock;
  // The file appends go to, kept open between them while it is the file at `path` (the same device
  // and inode); none between.
  file_system::Descriptor held;
  std::uint64_t held_device = 0;
  std::uint64_t held_inode = 0;
  std::atomic<std::uint64_t> writes{0};       // lines appended since the last compaction
  std::atomic<std::int64_t> compacted_at{0};  // milliseconds; 0 until the first compaction
  std::atomic<bool> compaction_queued{false};  // one handed to the blocking pool has yet to run
};

inline constexpr std::size_t message_limit = 2000;         // characters, before the cut mark
inline constexpr std::uint64_t size_limit = 15728640;      // 15 MiB, in bytes
// What a compaction leaves of a log past size_limit: the room above it lets about 1,500 entries of
// 2,000 characters go by before the next one, where a file left at the limit would compact again
// within an entry or two.
inline constexpr std::uint64_t size_after_compaction = size_limit / 5 * 4;  // 12 MiB
inline constexpr std::uint64_t writes_per_compaction = 5000;
inline constexpr std::int64_t day_ms = 86400000;
inline constexpr std::int64_t kept_ms = 7 * day_ms;
inline constexpr std::size_t kept_entries = 50000;

// While one lives on a thread, a compaction that an entry written there sets off in the installed
// log runs on the blocking pool instead: the thread that reads MCP requests logs the calls it
// answers, and must not wait on a rewrite of the whole file.
class CompactingElsewhere {
 public:
  CompactingElsewhere();
  ~CompactingElsewhere();
  CompactingElsewhere(const CompactingElsewhere&) = delete;
  CompactingElsewhere& operator=(const CompactingElsewhere&) = delete;

 private:
  bool was_;
};

// The installed log, or nullptr while it is off, for one who may go on using it after another is
// installed in its place (installed() answers the same log, for as long as it stays installed).
std::shared_ptr<Log> installed_log();

// While one lives, the installed log is its own: none, which init() then fills as at a start, or the
// log in `data_folder` as init() would install it. The one installed before is put back as it ends,
// and what was installed meanwhile is let go. The program installs its log once, through init();
// a test that logs holds one of these, so that it sees the same log whether the tests run each in a
// process of its own or all in one.
class Scope {
 public:
  Scope();
  explicit Scope(const std::filesystem::path& data_folder);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  std::shared_ptr<Log> before_;
};

// Appends one entry to this log, and compacts it when a trigger fires; never fails.
void append(Log& log, Level level, std::string_view event, std::string_view message,
            const nlohmann::ordered_json& context);

// Rewrites the file keeping only the entries retain() keeps at `now`; when those lines total more
// than size_limit, only the newest within size_after_compaction.
quorvel::core::Result<void> compact(Log& log, std::int64_t now);

// The entries within retain()'s limits at this moment, oldest first, without rewriting the file:
// the file is copied under the log's lock and parsed after it is released, so that appenders never
// wait behind a parse of the whole log. read is the export's name for the same reading.
quorvel::core::Result<std::vector<Entry>> read_recent(Log& log);
quorvel::core::Result<std::vector<Entry>> read(Log& log);

// The newest entries that `wanted` takes, at most count of them, newest first, of those read_recent
// would answer: the file is read backwards from its end, and only as far as they lie.
quorvel::core::Result<std::vector<Entry>> read_newest(Log& log, const std::function<bool(const Entry&)>& wanted,
                                                      std::size_t count);

// The entries of the last 7 days before `now`, at most the newest 50,000, and of those the newest
// whose lines total at most 15 MiB; file order is kept.
void retain(std::vector<Entry>& entries, std::int64_t now);

// The entry as one compact line, without its line feed; throws when a text is not valid UTF-8.
std::string serialise(const Entry& entry);
// One line back as an entry; false when the line is not an entry.
bool parse(std::string_view line, Entry& entry);

std::string_view level_name(Level level);

}  // namespace quorvel::logs
