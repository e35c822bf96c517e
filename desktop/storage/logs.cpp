#include "storage/logs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include <boost/asio/post.hpp>

#include "core/json/codec.hpp"
#include "runtime/blocking.hpp"
#include "runtime/runtime.hpp"
#include "storage/file_system.hpp"
#include "storage/log_file.hpp"

namespace quorvel::logs {

QV_JSON_DEFINE(Exported)

namespace {

using quorvel::core::fail;
using quorvel::core::Result;

// Never destroyed: a thread may still record while the process exits.
std::atomic<std::shared_ptr<Log>>& the_log() {
  static auto* log = new std::atomic<std::shared_ptr<Log>>();
  return *log;
}

// Warnings and errors also go to standard error, which the desktop session's journal keeps, and
// which is never the protocol of the bridge or the browser host (that is standard output).
void mirror(Level level, std::string_view event, std::string_view message) {
  if (level == Level::info) return;
  std::string line = "quorvel: " + std::string(level_name(level)) + ": " + std::string(event) + ": " +
                     cut(message, message_limit) + "\n";
  // One write, so that lines of other threads never cut into it.
  (void)!::write(STDERR_FILENO, line.data(), line.size());
}

thread_local bool compact_elsewhere = false;

std::int64_t now_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

std::string os_error() { return std::strerror(errno); }

std::filesystem::path temp_path(std::filesystem::path path) { return path.replace_extension(".jsonl.tmp"); }

Result<void> write_file(const std::filesystem::path& path, std::string_view data) {
  file_system::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.is_open()) return fail(os_error());
  const bool written = file_system::write_all(fd.get(), data);
  auto e = written ? std::string() : os_error();
  if (fd.close() != 0 && written) return fail(os_error());
  if (!written) return fail(std::move(e));
  return {};
}

// Closes the file appends go to; the next append opens whatever is at the path then. Under the lock.
void let_go(Log& log) { (void)log.held.close(); }

// The file at the log's path, opened for appending unless the one held is still it. A file removed,
// moved away or put in its place since the last append is let go, so that every line goes to the
// file a reader finds at the path, as when the file was opened for each append. Under the lock.
int file_at_path(Log& log) {
  struct stat at {};
  const bool found = ::stat(log.path.c_str(), &at) == 0;
  if (log.held.is_open()) {
    if (found && static_cast<std::uint64_t>(at.st_dev) == log.held_device &&
        static_cast<std::uint64_t>(at.st_ino) == log.held_inode)
      return log.held.get();
    let_go(log);
  }
  file_system::Descriptor fd(::open(log.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.is_open()) return -1;
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return -1;
  log.held = std::move(fd);
  log.held_device = static_cast<std::uint64_t>(opened.st_dev);
  log.held_inode = static_cast<std::uint64_t>(opened.st_ino);
  return log.held.get();
}

// An entry with its line as it serialises now.
struct Line {
  Entry entry;
  std::string text;
};

// Lines that do not read as entries are dropped: a line cut short by a crash, a line that is not
// valid UTF-8 (a character cut in half), or one written by something else.
std::vector<Line> parse_all(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto piece = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    Line line;
    if (!parse(piece, line.entry)) continue;
    line.text = serialise(line.entry);
    lines.push_back(std::move(line));
  }
  return lines;
}

// How much a log past its size limit keeps.
enum class Room {
  none,      // up to the limit itself: what a reader of the log is shown
  headroom,  // size_after_compaction: what a compaction leaves, so that it does not run again soon
};

// Keeps the newest lines whose total is at most `budget` bytes.
void keep_within(std::vector<Line>& lines, std::uint64_t budget) {
  std::uint64_t total = 0;
  for (std::size_t i = lines.size(); i-- > 0;) {
    total += lines[i].text.size() + 1;
    if (total > budget) {
      lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
}

void retain_lines(std::vector<Line>& lines, std::int64_t now, Room room) {
  std::erase_if(lines, [&](const Line& l) { return l.entry.at < now - kept_ms; });
  if (lines.size() > kept_entries) lines.erase(lines.begin(), lines.end() - kept_entries);
  std::uint64_t total = 0;
  for (const auto& l : lines) total += l.text.size() + 1;
  if (total > size_limit) keep_within(lines, room == Room::headroom ? size_after_compaction : size_limit);
}

Result<std::vector<Line>> read_lines(Log& log, std::int64_t now, Room room) {
  struct stat st {};
  if (::stat(log.path.c_str(), &st) != 0) return std::vector<Line>();
  auto text = file_system::read_file(log.path);
  if (!text) return fail(text.error().message());
  auto lines = parse_all(*text);
  retain_lines(lines, now, room);
  return lines;
}

// Valid UTF-8 as it stands; every byte of an invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && len > 1) {
      std::uint32_t cp = b & (0xFF >> (len + 1));
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= least[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      i += 1;
    }
  }
  return out;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::info: return "info";
    case Level::warn: return "warn";
    case Level::error: return "error";
  }
  return "info";
}

namespace {

std::optional<Level> level_named(std::string_view name) {
  for (const auto level : {Level::info, Level::warn, Level::error})
    if (level_name(level) == name) return level;
  return std::nullopt;
}

}  // namespace

std::string cut(std::string_view text, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

namespace {

// Appends a value as its dump() writes it; throws as dump() does on a text that is not UTF-8.
void dump_into(std::string& out, const nlohmann::ordered_json& value) {
  nlohmann::detail::serializer<nlohmann::ordered_json> writer(nlohmann::detail::output_adapter<char>(out), ' ');
  writer.dump(value, false, false, 0);
}

// An entry's line from its parts, as an object of the five members in order would dump: written
// straight, since every call appends one and a tree of copies of its parts would be thrown away.
// `context` appends the context's text.
template <class Context>
std::string line_with(std::int64_t at, Level level, std::string_view event, std::string_view message,
                      Context context) {
  std::string line = "{\"at\":";
  line += std::to_string(at);
  line += ",\"level\":\"";
  line += level_name(level);
  line += "\",\"event\":";
  dump_into(line, nlohmann::ordered_json(event));
  line += ",\"message\":";
  dump_into(line, nlohmann::ordered_json(message));
  line += ",\"context\":";
  context(line);
  line += '}';
  return line;
}

std::string line_of(std::int64_t at, Level level, std::string_view event, std::string_view message,
                    const nlohmann::ordered_json& context) {
  return line_with(at, level, event, message, [&context](std::string& line) { dump_into(line, context); });
}

}  // namespace

std::string serialise(const Entry& entry) {
  return line_of(entry.at, entry.level, entry.event, entry.message, entry.context);
}

bool parse(std::string_view line, Entry& entry) {
  const auto j = nlohmann::ordered_json::parse(line, nullptr, false);
  if (!j.is_object()) return false;
  const auto at = j.find("at");
  const auto level = j.find("level");
  const auto event = j.find("event");
  const auto message = j.find("message");
  const auto context = j.find("context");
  if (at == j.end() || level == j.end() || event == j.end() || message == j.end() || context == j.end()) return false;
  if (at->is_number_unsigned()) {
    if (at->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
  } else if (!at->is_number_integer()) {
    return false;
  }
  if (!level->is_string() || !event->is_string() || !message->is_string()) return false;
  const auto named = level_named(level->get_ref<const std::string&>());
  if (!named) return false;
  entry.level = *named;
  entry.at = at->get<std::int64_t>();
  entry.event = event->get<std::string>();
  entry.message = message->get<std::string>();
  entry.context = *context;
  return true;
}

void retain(std::vector<Entry>& entries, std::int64_t now) {
  std::vector<Line> lines;
  lines.reserve(entries.size());
  for (auto& e : entries) {
    std::string text = serialise(e);
    lines.push_back({std::move(e), std::move(text)});
  }
  retain_lines(lines, now, Room::none);
  entries.clear();
  for (auto& l : lines) entries.push_back(std::move(l.entry));
}

Result<void> compact(Log& log, std::int64_t now) {
  std::lock_guard guard(log.lock);
  // Reset first, so a compaction that fails is not tried again until the next trigger.
  log.writes = 0;
  log.compacted_at = now;
  struct stat st {};
  if (::stat(log.path.c_str(), &st) != 0) return {};
  QV_TRY(auto lines, read_lines(log, now, Room::headroom));
  std::string out;
  for (const auto& l : lines) {
    out += l.text;
    out += '\n';
  }
  const auto temp = temp_path(log.path);
  QV_CHECK(write_file(temp, out));
  if (::rename(temp.c_str(), log.path.c_str()) != 0) return fail(os_error());
  // The file held is no longer the log's.
  let_go(log);
  return {};
}

Result<std::vector<Entry>> read_recent(Log& log) {
  std::string text;
  {
    std::lock_guard guard(log.lock);
    struct stat st {};
    if (::stat(log.path.c_str(), &st) != 0) return std::vector<Entry>();
    auto copied = file_system::read_file(log.path);
    if (!copied) return fail(copied.error().message());
    text = std::move(copied).value();
  }
  auto lines = parse_all(text);
  retain_lines(lines, now_ms(), Room::none);
  std::vector<Entry> entries;
  entries.reserve(lines.size());
  for (auto& l : lines) entries.push_back(std::move(l.entry));
  return entries;
}

Result<std::vector<Entry>> read(Log& log) { return read_recent(log); }

Result<std::vector<Entry>> read_newest(Log& log, const std::function<bool(const Entry&)>& wanted, std::size_t count) {
  std::vector<Entry> out;
  file_system::Descriptor fd;
  std::uint64_t size;
  {
    // Taken under the lock, the size ends with a whole line; what is appended after it is not read.
    std::lock_guard guard(log.lock);
    fd = file_system::Descriptor(::open(log.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.is_open()) {
      if (errno == ENOENT) return out;
      return fail(os_error());
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(os_error());
    size = static_cast<std::uint64_t>(st.st_size);
  }

  // The retention read_recent applies, met from the newest end: within the week, the newest
  // kept_entries, and the newest of those whose lines total at most size_limit.
  const std::int64_t oldest = now_ms() - kept_ms;
  std::size_t kept = 0;
  std::uint64_t bytes = 0;
  auto take = [&](std::string_view text) {
    Entry entry;
    if (!parse(text, entry) || entry.at < oldest) return true;
    bytes += serialise(entry).size() + 1;
    if (++kept > kept_entries || bytes > size_limit) return false;
    if (wanted(entry)) out.push_back(std::move(entry));
    return out.size() < count;
  };

  constexpr std::size_t block = 64 * 1024;
  std::string chunk(block, '\0');
  // The later pieces of a line whose start lies in a block not read yet, the latest piece first.
  std::vector<std::string> later;
  auto joined = [&](std::string_view first) {
    std::string line(first);
    for (auto it = later.rbegin(); it != later.rend(); ++it) line += *it;
    later.clear();
    return line;
  };
  std::uint64_t at = size;
  while (at > 0 && out.size() < count) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block, at));
    at -= n;
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd.get(), chunk.data() + got, n - got, static_cast<off_t>(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return fail(os_error());
      if (r == 0) return fail("the log became shorter while it was read");
      got += static_cast<std::size_t>(r);
    }
    std::string_view read(chunk.data(), n);
    std::size_t end = n;
    for (;;) {
      const auto feed = end == 0 ? std::string_view::npos : read.rfind('\n', end - 1);
      if (feed == std::string_view::npos) {
        later.emplace_back(read.substr(0, end));
        break;
      }
      const auto piece = read.substr(feed + 1, end - feed - 1);
      const bool more = later.empty() ? take(piece) : take(joined(piece));
      if (!more) return out;
      end = feed;
    }
  }
  if (at == 0 && out.size() < count) take(joined({}));
  return out;
}

namespace {

// The context is a tree, or its text already written.
void append_entry(Log& log, Level level, std::string_view event, std::string_view message,
                  const std::variant<const nlohmann::ordered_json*, std::string_view>& context) {
  const std::int64_t at = now_ms();
  std::string kept = cut(message, message_limit);
  if (kept.size() < message.size()) kept += "\xE2\x80\xA6";  // …
  std::string line;
  try {
    if (const auto* tree = std::get_if<const nlohmann::ordered_json*>(&context))
      line = line_of(at, level, event, kept, **tree);
    else
      line = line_with(at, level, event, kept,
                       [text = std::get<std::string_view>(context)](std::string& out) { out += text; });
  } catch (const nlohmann::json::exception&) {
    return;
  }
  line += '\n';

  std::uint64_t size = 0;
  {
    std::lock_guard guard(log.lock);
    const int fd = file_at_path(log);
    if (fd < 0) return;
    struct stat st {};
    if (!file_system::write_all(fd, line) || ::fstat(fd, &st) != 0) {
      let_go(log);
      return;
    }
    size = static_cast<std::uint64_t>(st.st_size);
  }
  const auto before = log.writes.fetch_add(1);
  if (size > size_limit || before >= writes_per_compaction - 1 || at - log.compacted_at.load() > day_ms - 1) {
    // The pool holds the installed log until its compaction has run, installed or not by then.
    auto held = compact_elsewhere ? installed_log() : nullptr;
    if (held.get() != &log) {
      (void)compact(log, at);
    } else if (!log.compaction_queued.exchange(true)) {
      boost::asio::post(runtime::blocking_pool(), [held = std::move(held), at] {
        (void)compact(*held, at);
        held->compaction_queued = false;
      });
    }
  }
}

}  // namespace

void append(Log& log, Level level, std::string_view event, std::string_view message,
            const nlohmann::ordered_json& context) {
  append_entry(log, level, event, message, &context);
}

namespace {

// The log in the data folder, ready for appends, and tasks that fail recorded in the installed log;
// nullptr when its first compaction fails, as written to standard error.
std::shared_ptr<Log> opened_in(const std::filesystem::path& data_folder) {
  const auto path = data_folder / "logs.jsonl";
  std::error_code ignored;
  std::filesystem::remove(temp_path(path), ignored);
  auto log = std::make_shared<Log>(path);
  if (auto done = compact(*log, now_ms()); !done) {
    mirror(Level::error, "log-unavailable", "the log can't be opened: " + done.error().message);
    return nullptr;
  }
  runtime::set_task_failure_hook([](std::string_view task, std::string_view what) {
    record(Level::error, "task-failed", what, nlohmann::ordered_json{{"task", std::string(task)}});
  });
  return log;
}

}  // namespace

void init(const std::filesystem::path& data_folder) {
  auto log = opened_in(data_folder);
  if (!log) return;
  std::shared_ptr<Log> none;
  // Kept for the whole process; a second installation is ignored.
  the_log().compare_exchange_strong(none, std::move(log));
}

std::shared_ptr<Log> installed_log() { return the_log().load(); }

Log* installed() { return installed_log().get(); }

Scope::Scope() : before_(the_log().exchange(nullptr)) {}
Scope::Scope(const std::filesystem::path& data_folder) : before_(the_log().exchange(opened_in(data_folder))) {}
Scope::~Scope() { the_log().store(std::move(before_)); }

CompactingElsewhere::CompactingElsewhere() : was_(std::exchange(compact_elsewhere, true)) {}
CompactingElsewhere::~CompactingElsewhere() { compact_elsewhere = was_; }

void record(Level level, std::string_view event, std::string_view message, const nlohmann::ordered_json& context) {
  mirror(level, event, message);
  if (auto log = installed_log()) append_entry(*log, level, event, message, &context);
}

void record_written(Level level, std::string_view event, std::string_view message, std::string_view context) {
  mirror(level, event, message);
  if (auto log = installed_log()) append_entry(*log, level, event, message, context);
}

void record(Level level, std::string_view event, std::string_view message) {
  record(level, event, message, nlohmann::ordered_json::object());
}

Result<Exported> export_to(const std::filesystem::path& chosen) {
  std::vector<Entry> entries;
  if (auto log = installed_log()) {
    auto got = read(*log);
    if (!got) return fail("could not save the log: " + got.error().message);
    entries = std::move(got).value();
  }
  std::string out;
  for (const auto& e : entries) {
    out += serialise(e);
    out += '\n';
  }
  if (auto written = write_file(chosen, out); !written) return fail("could not save the log: " + written.error().message);
  return Exported{lossy_utf8(chosen.string()), entries.size()};
}

std::string export_file_name(std::string_view day) { return "Quorvel logs " + std::string(day) + ".jsonl"; }

}  // namespace quorvel::logs
