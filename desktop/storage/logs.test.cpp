/*
 * Drives the event log through real files in a temporary home and checks the bytes that end up on
 * disk. Most cases share one fixture, which holds a log object of its own and calls append,
 * compact, read and read_newest on it directly, so no log has to be installed. The rest go through
 * the process-wide functions, and those that install a log or need none open a Scope first, which
 * puts back the earlier log when it ends. Compaction triggers are reached by presetting the log's
 * write count, its last compaction time or the file's contents, not by waiting.
 */
#include "storage/logs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/runtime.hpp"
#include "storage/log_file.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::logs {
namespace {

// Wall-clock time in milliseconds since the epoch, the unit of an entry's time. It has to be the
// system clock: a steady clock has no fixed relation to the times stored in the file.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

using testing::slurp;

std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::vector<std::string> out;
  std::istringstream in(slurp(path));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// One log line without its line feed, made by serialise so that it matches what the log writes.
// The event is "test" throughout, and a level name other than "warn" or "error" gives info.
std::string line(std::int64_t at, std::string_view message, std::string_view level = "info") {
  Entry e{at, Level::info, "test", std::string(message), nlohmann::ordered_json::object()};
  if (level == "warn") e.level = Level::warn;
  if (level == "error") e.level = Level::error;
  return serialise(e);
}

// The order of the members matters: path is built from home and log from path, and destruction
// runs backwards, so the log goes before the folder it writes in.
struct LogFile : ::testing::Test {
  testing::TempHome home;
  std::filesystem::path path = home.path() / "logs.jsonl";
  Log log{path};

  // Replaces the whole content but keeps the same file at the path, as opening an output stream
  // truncates it. The temporary stream is flushed and closed by the end of the statement, so the
  // log sees all of the text.
  void write(std::string_view text) { std::ofstream(path, std::ios::binary) << text; }
  // A log just compacted, so that only the trigger under test can fire.
  void fresh() { log.compacted_at = now_ms(); }
  // As many copies of the line as fit within the size limit.
  static std::string filled_with(const std::string& filler) {
    // The 1 is the line feed. The loop stops when one more copy would pass the limit, so the room
    // left is smaller than one such line, and a further line of the same length overflows it.
    std::string text;
    while (text.size() + filler.size() + 1 <= size_limit) text += filler + "\n";
    return text;
  }
};

TEST(Cut, counts_characters_not_bytes) {
  // "é" takes two bytes, so cutting at byte 2 would leave half a character. The cases below do the
  // same with characters of three and four bytes, with a count past the end, and with a count of
  // zero; no ellipsis is added.
  EXPECT_EQ(cut("héllo", 2), "hé");
  EXPECT_EQ(cut("日本語", 5), "日本語");
  EXPECT_EQ(cut("😀😀", 1), "😀");
  EXPECT_EQ(cut("", 3), "");
  EXPECT_EQ(cut("abc", 0), "");
}

TEST_F(LogFile, writes_one_compact_line_per_entry_with_its_fields_in_order) {
  fresh();
  append(log, Level::warn, "api-answered", "The server answered 409", {{"status", 409}, {"path", "/v1/me"}});
  const auto lines = lines_of(path);
  ASSERT_EQ(lines.size(), 1u);
  // Parsed as ordered_json because the plain json type sorts its keys, which would hide the order
  // they have in the line.
  const auto j = nlohmann::ordered_json::parse(lines[0]);
  std::vector<std::string> keys;
  for (const auto& [k, _] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"at", "level", "event", "message", "context"}));
  EXPECT_EQ(j["level"], "warn");
  EXPECT_EQ(j["context"].dump(), R"({"status":409,"path":"/v1/me"})");
  EXPECT_NEAR(static_cast<double>(j["at"].get<std::int64_t>()), static_cast<double>(now_ms()), 60000.0);
  EXPECT_EQ(lines[0], j.dump());  // compact: no space or line break outside the texts

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFile, each_append_goes_to_the_file_at_the_path_once_whatever_became_of_the_last_one) {
  fresh();
  const auto add = [&](std::string_view message) {
    append(log, Level::info, "e", message, nlohmann::ordered_json::object());
  };
  const auto messages = [](const std::filesystem::path& file) {
    std::vector<std::string> out;
    for (const auto& l : lines_of(file)) out.push_back(nlohmann::json::parse(l)["message"]);
    return out;
  };
  using Messages = std::vector<std::string>;
  const auto other = home.path() / "other.jsonl";
  const auto moved = home.path() / "moved.jsonl";

  add("one");
  // An append that went on writing to the deleted file would lose "two" without an error, so the
  // path must exist again afterwards with that entry alone.
  std::filesystem::remove(path);
  add("two");
  EXPECT_EQ(messages(path), Messages{"two"}) << "removed";

  std::ofstream(other, std::ios::binary) << line(now_ms(), "put in its place") << "\n";
  // The rename puts a different file under the same name. The next entry must follow the line
  // already in it, neither truncating it nor going to the file that was there before.
  std::filesystem::rename(other, path);
  add("three");
  EXPECT_EQ(messages(path), (Messages{"put in its place", "three"})) << "replaced";

  std::filesystem::rename(path, moved);
  add("four");
  EXPECT_EQ(messages(path), Messages{"four"}) << "moved away";
  EXPECT_EQ(messages(moved), (Messages{"put in its place", "three"}));

  // A compaction rewrites the log, so the next append must find the new file; "four" is recent
  // enough to be kept.
  ASSERT_TRUE(compact(log, now_ms()).ok());
  add("five");
  EXPECT_EQ(messages(path), (Messages{"four", "five"})) << "compacted";

  // Same file, now of length zero. A write at a remembered offset would leave a gap of zero bytes
  // before "six".
  write("");
  add("six");
  EXPECT_EQ(messages(path), Messages{"six"}) << "emptied where it stands";

  // Set off by an append: the append after it lands in the rewritten file, once.
  log.writes = writes_per_compaction - 1;
  // This append brings the count to writes_per_compaction. The count returns to 0 and "seven"
  // itself is still in the file, so the entry that sets off a compaction is not lost.
  add("seven");
  EXPECT_EQ(log.writes.load(), 0u);
  add("eight");
  EXPECT_EQ(messages(path), (Messages{"six", "seven", "eight"})) << "compacted by an append";
}

TEST_F(LogFile, cuts_a_long_message_at_2000_characters) {
  fresh();
  const std::string exact(2000, 'a');
  std::string longer;
  // 2001 characters but 4002 bytes, so a limit counted in bytes would cut at half the length. The
  // message of exactly 2000 characters must stay as it is, without the ellipsis that marks a cut
  // one.
  for (int i = 0; i < 2001; ++i) longer += "é";
  append(log, Level::info, "e", exact, nlohmann::ordered_json::object());
  append(log, Level::info, "e", longer, nlohmann::ordered_json::object());
  const auto lines = lines_of(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["message"], exact);
  std::string want;
  for (int i = 0; i < 2000; ++i) want += "é";
  EXPECT_EQ(nlohmann::json::parse(lines[1])["message"], want + "…");
}

TEST_F(LogFile, the_5000th_append_since_a_compaction_compacts) {
  fresh();
  // A marker for whether a compaction ran: appends leave this line alone, while a compaction drops
  // it because it does not parse as an entry.
  write("not an entry\n");
  for (int i = 0; i < 4999; ++i) append(log, Level::info, "e", "m", nlohmann::ordered_json::object());
  EXPECT_EQ(lines_of(path).front(), "not an entry");
  EXPECT_EQ(log.writes.load(), 4999u);
  append(log, Level::info, "e", "m", nlohmann::ordered_json::object());
  // The file held the marker and 5000 entries, 5001 lines; the compaction removed only the marker.
  EXPECT_EQ(lines_of(path).size(), 5000u);
  EXPECT_NE(lines_of(path).front(), "not an entry");
  EXPECT_EQ(log.writes.load(), 0u);

  // A count past the trigger (a compaction that did not run) compacts on the next append.
  write("not an entry\n");
  // 7000 is past the trigger of 5000, so the count has to be tested for having reached it, not for
  // being equal to it; otherwise a missed compaction would never be made up for by count.
  log.writes = 7000;
  append(log, Level::info, "e", "m", nlohmann::ordered_json::object());
  EXPECT_EQ(lines_of(path).size(), 1u);
  EXPECT_EQ(log.writes.load(), 0u);
}

TEST_F(LogFile, an_append_a_day_after_the_last_compaction_compacts) {
  write("not an entry\n");
  // One minute short of a day, so this append must not compact and the marker stays beside the new
  // entry. The minute leaves time for a slow run.
  log.compacted_at = now_ms() - day_ms + 60000;
  append(log, Level::info, "e", "m", nlohmann::ordered_json::object());
  EXPECT_EQ(lines_of(path).size(), 2u);
  // One millisecond past a day. The file would reach three lines, and dropping the marker brings
  // it back to two.
  log.compacted_at = now_ms() - day_ms - 1;
  append(log, Level::info, "e", "m", nlohmann::ordered_json::object());
  EXPECT_EQ(lines_of(path).size(), 2u);
  EXPECT_NE(lines_of(path).front(), "not an entry");
  EXPECT_GE(log.compacted_at.load(), now_ms() - 60000);
}

TEST_F(LogFile, an_append_that_passes_15_mib_compacts_to_within_it) {
  fresh();
  const auto now = now_ms();
  // 1900 characters stay below the 2000 at which a message is cut, so both the filler and the
  // appended entry are written whole.
  const std::string text = filled_with(line(now, std::string(1900, 'x')));
  write(text);
  const auto before = text.size();
  append(log, Level::info, "e", std::string(1900, 'y'), nlohmann::ordered_json::object());
  const auto after = std::filesystem::file_size(path);
  EXPECT_LE(after, size_limit);
  EXPECT_LT(after, before);
  EXPECT_EQ(log.writes.load(), 0u);
  // The oldest entries make way; the one that caused the overflow is the newest and must survive.
  EXPECT_NE(lines_of(path).back().find("yyy"), std::string::npos);
}

TEST_F(LogFile, a_compaction_by_size_leaves_room_for_many_more_appends) {
  fresh();
  const auto now = now_ms();
  const std::string filler = line(now, std::string(2000, 'x'));
  const std::string text = filled_with(filler);
  write(text);
  append(log, Level::info, "e", std::string(2000, 'y'), nlohmann::ordered_json::object());
  ASSERT_EQ(log.writes.load(), 0u) << "the append past the limit did not compact";
  // Stricter than the size limit itself: a compaction that only got back under the limit would
  // have to run again after nearly every further append.
  EXPECT_LE(std::filesystem::file_size(path), size_after_compaction);
  EXPECT_NE(lines_of(path).back().find("yyy"), std::string::npos);

  // A thousand more entries of the same size fit in the room left, with no compaction between.
  const auto compacted_at = log.compacted_at.load();
  for (int i = 0; i < 1000; ++i) append(log, Level::info, "e", std::string(2000, 'z'), nlohmann::ordered_json::object());
  // Each entry takes about 2 KB, so this needs roughly 2 MB of room. The count stays under 5000
  // and the last compaction is recent, so only the size could have set one off, and that would
  // have reset the count.
  EXPECT_EQ(log.writes.load(), 1000u);
  EXPECT_EQ(log.compacted_at.load(), compacted_at);

  // A start over a file past the limit leaves the same room; a reader is shown all within the limit.
  write(text + filler + "\n");
  // One line past the limit costs a reader just the oldest entry, while the compaction below goes
  // further, down to size_after_compaction.
  EXPECT_EQ(read(log)->size(), lines_of(path).size() - 1);
  ASSERT_TRUE(compact(log, now).ok());
  EXPECT_LE(std::filesystem::file_size(path), size_after_compaction);
}

TEST_F(LogFile, compaction_keeps_the_last_7_days_to_the_millisecond) {
  // A fixed time, passed to compact as its present, makes the boundary exact whatever the clock
  // says.
  const std::int64_t now = 1'800'000'000'000;
  // The age limit is inclusive: an entry exactly kept_ms old stays, and one a millisecond older
  // goes.
  write(line(now - kept_ms - 1, "too old") + "\n" + line(now - kept_ms, "exactly seven days") + "\n" +
        line(now, "now") + "\n");
  ASSERT_TRUE(compact(log, now).ok());
  const auto lines = lines_of(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("exactly seven days"), std::string::npos);
  EXPECT_EQ(log.writes.load(), 0u);
  // The time passed in is what gets stored, not a fresh reading of the clock.
  EXPECT_EQ(log.compacted_at.load(), now);
}

TEST_F(LogFile, compaction_keeps_the_newest_50000_entries) {
  const std::int64_t now = 1'800'000'000'000;
  std::string text;
  // The entries are one millisecond apart and at most a minute old, and come to about 5 MB, so
  // neither age nor size removes any. Only the count applies: 0 to 9999 go and 10000 becomes the
  // first.
  for (int i = 0; i < 60000; ++i) text += line(now - 60000 + i, std::to_string(i)) + "\n";
  write(text);
  ASSERT_TRUE(compact(log, now).ok());
  const auto lines = lines_of(path);
  ASSERT_EQ(lines.size(), 50000u);
  EXPECT_EQ(nlohmann::json::parse(lines.front())["message"], "10000");
  EXPECT_EQ(nlohmann::json::parse(lines.back())["message"], "59999");
}

TEST(Retain, keeps_the_newest_lines_that_fit_in_15_mib) {
  const std::int64_t now = 1'800'000'000'000;
  std::vector<Entry> entries;
  for (int i = 0; i < 9000; ++i) {
    // Each line is about 1880 bytes, so 9000 of them make nearly 17 MB, past the limit, while
    // their number and age stay well within theirs.
    entries.push_back({now - 9000 + i, Level::info, "e", std::to_string(i) + std::string(1800, 'z'), nullptr});
  }
  const auto lines = [](const std::vector<Entry>& es) {
    std::uint64_t total = 0;
    for (const auto& e : es) total += serialise(e).size() + 1;
    return total;
  };
  auto kept = entries;
  retain(kept, now);
  // Must hold before one_more is built: if nothing had been dropped, its first iterator would lie
  // before the start of entries.
  ASSERT_LT(kept.size(), entries.size());
  EXPECT_LE(lines(kept), size_limit);
  EXPECT_EQ(kept.back().message, entries.back().message);
  // One more entry, the next older, would not have fitted.
  std::vector<Entry> one_more(entries.end() - static_cast<std::ptrdiff_t>(kept.size() + 1), entries.end());
  EXPECT_GT(lines(one_more), size_limit);
}

TEST_F(LogFile, lines_that_are_not_entries_are_dropped_and_the_rest_kept) {
  const std::int64_t now = 1'800'000'000'000;
  // Broken in different ways: not JSON, a missing field, an unknown level, a time that is a
  // fraction, a string or too large for a signed 64-bit integer, an event that is not a string,
  // text after the object, an array and a blank line.
  const std::vector<std::string> bad = {
      "not json",
      R"({"at":1,"level":"info","event":"e","message":"m"})",                       // no context
      R"({"at":)" + std::to_string(now) + R"(,"level":"debug","event":"e","message":"m","context":{}})",
      R"({"at":1.5,"level":"info","event":"e","message":"m","context":{}})",
      R"({"at":"1","level":"info","event":"e","message":"m","context":{}})",
      R"({"at":18446744073709551615,"level":"info","event":"e","message":"m","context":{}})",
      R"({"at":1,"level":"info","event":7,"message":"m","context":{}})",
      line(now, "trailing") + " x",
      R"(["at",1])",
      "",
  };
  std::string text = line(now, "first") + "\n";
  for (const auto& b : bad) text += b + "\n";
  // Still an entry despite the extra spaces, the array as context and the unknown key. The
  // expected line below has neither the spaces nor the key, so a compaction writes entries anew
  // instead of copying their text.
  text += R"({"at":)" + std::to_string(now) + R"(,  "level":"error","event":"e","message":"second","context":[1],"extra":1})" +
          "\n";
  text += line(now, "cut short").substr(0, 20);  // a crash in the middle of an append
  write(text);
  ASSERT_TRUE(compact(log, now).ok());
  EXPECT_EQ(lines_of(path), (std::vector<std::string>{
                                line(now, "first"),
                                R"({"at":)" + std::to_string(now) + R"(,"level":"error","event":"e","message":"second","context":[1]})",
                            }));
}

TEST_F(LogFile, a_file_that_is_not_utf8_loses_only_its_broken_lines) {
  const std::int64_t now = 1'800'000'000'000;
  const std::string good = line(now, "kept");
  std::string broken = line(now, "é");
  // "é" is two bytes in UTF-8; find gives the first and erase removes the second. The lead byte is
  // left without its continuation, so the line is not valid UTF-8.
  broken.erase(broken.find("é") + 1, 1);  // half a character
  // The good line stands on both sides of the broken ones, so reading must carry on after them.
  // Its two copies both stay, as equal entries are not merged.
  write(good + "\n" + broken + "\n" + "\xff\xfe garbage\n" + good + "\n");
  ASSERT_TRUE(compact(log, now).ok());
  EXPECT_EQ(lines_of(path), (std::vector<std::string>{good, good}));
}

TEST_F(LogFile, read_gives_what_a_compaction_would_keep_without_rewriting) {
  const auto now = now_ms();
  const std::string text = line(now - kept_ms - 1000, "old") + "\nbroken\n" + line(now, "new", "warn") + "\n";
  write(text);
  auto entries = read(log);
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].message, "new");
  EXPECT_EQ((*entries)[0].level, Level::warn);
  // Reading filters only the result; the old and broken lines are still in the file, byte for
  // byte.
  EXPECT_EQ(slurp(path), text);

  std::filesystem::remove(path);
  // A log file that does not exist reads as an empty log, not as a failure.
  auto none = read(log);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

// Read from the end, the log answers what reading it whole would: over logs past each of the limits,
// with lines that are not entries, lines longer than what is read at a time, and no last line feed.
TEST_F(LogFile, the_newest_entries_read_from_the_end_are_those_of_the_whole_log) {
  const auto now = now_ms();
  auto levelled = [&](int i, std::string_view message) {
    // The test for 7 comes first: 7 gives warn, 11 gives error, and 77, a multiple of both, gives
    // warn.
    return line(now - 100000 + i, message, i % 7 == 0 ? "warn" : i % 11 == 0 ? "error" : "info");
  };
  auto many = [&](int n, std::size_t size) {
    std::string text;
    for (int i = 0; i < n; ++i) text += levelled(i, std::to_string(i) + std::string(size, 'z')) + "\n";
    return text;
  };
  std::string long_context;
  {
    Entry e{now, Level::warn, "long", "m", {{"path", std::string(200000, 'p')}}};
    long_context = serialise(e);
  }
  struct Case {
    const char* what;
    std::string text;
  };
  // The last two go just past the limits: 50100 entries where 50000 are kept, and 9000 lines of
  // almost 2 KB, about 17.8 MB, where 15 MiB are kept.
  const Case cases[] = {
      {"an empty log", ""},
      {"a few entries, broken lines and old ones",
       levelled(1, "one") + "\nnot json\n" + line(now - kept_ms - 1000, "old", "error") + "\n" + levelled(7, "seven") +
           "\n\n" + levelled(11, "eleven") + "\n"},
      {"no last line feed", levelled(1, "one") + "\n" + levelled(2, "two")},
      {"lines longer than a block", levelled(1, "one") + "\n" + long_context + "\n" + levelled(14, "fourteen") + "\n" +
                                        long_context + "\n"},
      {"more entries than are kept", many(50100, 0)},
      {"more bytes than are kept", many(9000, 1900)},
  };
  for (const auto& c : cases) {
    write(c.text);
    auto whole = read_recent(log);
    ASSERT_TRUE(whole.ok()) << c.what;
    for (const auto least : {Level::info, Level::warn, Level::error}) {
      // One entry, a usual page, and more than the log ever keeps, so that the last asks for
      // everything.
      for (const std::size_t count : {std::size_t(1), std::size_t(30), std::size_t(100000)}) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::string(level_name(least)) + ", " + std::to_string(count));
        std::vector<std::string> expected;
        // The whole log comes oldest first, so it is walked backwards to give the newest first.
        // Only entries that pass the level filter count towards the number asked for.
        for (auto it = whole->rbegin(); it != whole->rend() && expected.size() < count; ++it)
          if (it->level >= least) expected.push_back(serialise(*it));
        auto newest = read_newest(log, [&](const Entry& e) { return e.level >= least; }, count);
        ASSERT_TRUE(newest.ok()) << newest.error().message;
        std::vector<std::string> got;
        for (const auto& e : *newest) got.push_back(serialise(e));
        EXPECT_EQ(got, expected);
      }
    }
  }
  std::filesystem::remove(path);
  auto none = read_newest(log, [](const Entry&) { return true; }, 30);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(LogFile, concurrent_appends_never_interleave) {
  fresh();
  constexpr int threads = 8;
  constexpr int each = 400;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([this, t] {
      for (int i = 0; i < each; ++i) {
        // The message is longer than the cut, so each line exceeds 2000 bytes and a torn write
        // would show. All threads together make 8 * 400 = 3200 appends and under 7 MB, short of
        // both the count and the size that compact.
        append(log, Level::info, "thread-" + std::to_string(t), std::to_string(i) + std::string(3000, 'a' + t),
               {{"i", i}});
      }
    });
  }
  for (auto& th : pool) th.join();
  const auto lines = lines_of(path);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * each));
  std::vector<int> next(threads, 0);
  for (const auto& l : lines) {
    Entry e;
    ASSERT_TRUE(parse(l, e)) << l.substr(0, 80);
    // Skips the seven characters of "thread-", so "thread-3" gives 3.
    const int t = std::stoi(e.event.substr(7));
    // Each thread's lines are whole and in its own order.
    EXPECT_EQ(e.context["i"], next[t]);
    // The leading number counts towards the 2000 characters, so the expected text is cut the same
    // way before the ellipsis is added. The letter differs by thread, which exposes bytes mixed in
    // from another one.
    EXPECT_EQ(e.message, cut(std::to_string(next[t]) + std::string(3000, 'a' + t), 2000) + "…");
    ++next[t];
  }
}

TEST_F(LogFile, a_compaction_writes_through_a_temporary_file_of_mode_0600) {
  const auto now = now_ms();
  write(line(now, "a") + "\n");
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(compact(log, now).ok());
  EXPECT_FALSE(std::filesystem::exists(home.path() / "logs.jsonl.tmp"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The file was made 0644 just before, so a compaction does not carry over the old mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A missing file is nothing to compact.
  std::filesystem::remove(path);
  EXPECT_TRUE(compact(log, now).ok());
  EXPECT_FALSE(std::filesystem::exists(path));

  // A directory in the file's place makes the compaction fail even for a user whom permissions do
  // not stop. The error is the system's own text.
  std::filesystem::create_directory(path);
  auto failed = compact(log, now);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Is a directory");
}

TEST(InstalledLog, init_installs_the_log_once_and_export_writes_what_it_keeps) {
  // Starts with no log installed and, at the end, lets go of the one init installs, so that other
  // tests in the process do not see it.
  Scope none;
  testing::TempHome home;
  const auto folder = home.path();
  // While no log is installed, records go nowhere and an export is empty.
  record(Level::info, "lost", "before init");
  auto empty = export_to(folder / "empty.jsonl");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->entries, 0u);
  EXPECT_EQ(slurp(folder / "empty.jsonl"), "");

  // A first compaction that fails leaves the log off.
  std::filesystem::create_directory(folder / "logs.jsonl");
  ::testing::internal::CaptureStderr();
  init(folder);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorvel: error: log-unavailable: the log can't be opened: Is a directory\n");
  EXPECT_EQ(installed(), nullptr);
  std::filesystem::remove(folder / "logs.jsonl");

  // A file with broken bytes and a leftover temporary file no longer keep it off.
  std::ofstream(folder / "logs.jsonl", std::ios::binary) << line(now_ms(), "kept") << "\n\xc3\n";
  std::ofstream(folder / "logs.jsonl.tmp") << "left over";
  ::testing::internal::CaptureStderr();
  init(folder);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(installed(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder / "logs.jsonl.tmp"));
  auto first = installed();
  // A second init changes nothing: the pointer stays the same even though another folder is given.
  init(home.path() / "elsewhere");
  EXPECT_EQ(installed(), first);

  record(Level::info, "started", "Quorvel started", {{"os", "linux"}, {"arch", "x86_64"}});
  record(Level::error, "update-failed", "no answer");
  const auto chosen = folder / "Quorvel logs.jsonl";
  auto exported = export_to(chosen);
  ASSERT_TRUE(exported.ok());
  // The entry already in the file and the two recorded here; the line with the broken byte is not
  // counted.
  EXPECT_EQ(exported->entries, 3u);
  EXPECT_EQ(exported->path, chosen.string());
  const auto lines = lines_of(chosen);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find(R"("event":"started","message":"Quorvel started","context":{"os":"linux","arch":"x86_64"})"),
            std::string::npos);

  auto failed = export_to(folder / "missing" / "x.jsonl");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "could not save the log: No such file or directory");

  // A lone 0xE9 byte is allowed in a Linux file name but is not UTF-8. The export succeeds, and
  // the path it reports has U+FFFD, the bytes EF BF BD, in its place.
  auto odd = export_to(folder / "caf\xe9.jsonl");
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ(odd->path, (folder / "caf\xef\xbf\xbd.jsonl").string());
}

// An entry whose context comes written is the line of the same context as a tree, and mirrored alike.
TEST(InstalledLog, an_entry_of_a_written_context_is_the_line_of_its_tree) {
  Scope none;
  testing::TempHome home;
  const auto folder = home.path();
  init(folder);
  ASSERT_NE(installed(), nullptr);
  // The quotation mark inside the value has to be escaped in JSON, which would show a written
  // context being escaped a second time.
  const nlohmann::ordered_json context = {{"client", "cl\"aude"}, {"ms", 12}, {"failed", true}};
  ::testing::internal::CaptureStderr();
  record(Level::warn, "mcp-called", "read_page", context);
  record_written(Level::warn, "mcp-called", "read_page", context.dump());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorvel: warn: mcp-called: read_page\n"
                                                      "quorvel: warn: mcp-called: read_page\n");
  const auto lines = lines_of(folder / "logs.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  // The two lines differ at most in their time.
  auto without_time = [](const std::string& line) { return line.substr(line.find(',')); };
  EXPECT_EQ(without_time(lines[1]), without_time(lines[0]));
  EXPECT_NE(lines[1].find(R"("context":{"client":"cl\"aude","ms":12,"failed":true}})"), std::string::npos) << lines[1];
}

TEST(Mirror, warnings_and_errors_also_go_to_standard_error_as_one_line_each) {
  // Without a log installed as with one: the journal keeps them either way.
  ::testing::internal::CaptureStderr();
  record(Level::info, "started", "Quorvel started");
  record(Level::warn, "mcp-peer-refused", "refused an MCP connection from another user");
  record(Level::error, "update-failed", "no answer", {{"at", 1}});
  // Mirrored text is cut at 2000 characters too, but without the ellipsis that a message gets in
  // the file. The output also shows that info entries and contexts are not mirrored.
  record(Level::warn, "long", std::string(2100, 'x'));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quorvel: warn: mcp-peer-refused: refused an MCP connection from another user\n"
            "quorvel: error: update-failed: no answer\n"
            "quorvel: warn: long: " + std::string(2000, 'x') + "\n");
}

TEST(InstalledLog, a_task_that_fails_is_recorded_as_an_error) {
  Scope none;
  testing::TempHome home;
  const auto folder = home.path() / "data";
  std::filesystem::create_directories(folder);
  init(folder);
  ASSERT_NE(installed(), nullptr);
  ::testing::internal::CaptureStderr();
  {
    runtime::Runtime rt(1);
    runtime::spawn(rt.executor(), []() -> awaitable<void> {
      throw std::runtime_error("the disk is full");
      // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
      // the plain call instead of the spawned task.
      co_return;
    }, "a worker");
    // The task runs on the runtime, so the file is polled until the entry appears. The block then
    // ends the runtime before the captured output is read.
    EXPECT_TRUE(testing::eventually([&] { return slurp(folder / "logs.jsonl").find("task-failed") != std::string::npos; }));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorvel: error: task-failed: the disk is full\n");
  auto text = slurp(folder / "logs.jsonl");
  EXPECT_NE(text.find(R"("event":"task-failed","message":"the disk is full","context":{"task":"a worker"})"),
            std::string::npos)
      << text;
}

// The events and messages of the entries in a data folder's log, in file order.
std::vector<std::string> logged_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& text : lines_of(folder / "logs.jsonl")) {
    Entry entry;
    // Lines that do not parse are left out, so a comparison with this list does not notice them.
    if (parse(text, entry)) out.push_back(entry.event + " " + entry.message);
  }
  return out;
}

TEST(InstalledLog, a_scope_has_a_log_of_its_own_and_puts_back_the_one_before) {
  testing::TempHome home;
  const auto outer = home.path() / "outer", started = home.path() / "started", inner = home.path() / "inner";
  for (const auto& folder : {outer, started, inner}) std::filesystem::create_directories(folder);
  Scope outside(outer);
  const auto before = installed();
  ASSERT_NE(before, nullptr);
  record(Level::info, "outer", "one");
  {
    // Hides the outer log without closing it; within this scope init can install another, though
    // one was already installed outside.
    Scope none;
    EXPECT_EQ(installed(), nullptr);
    // What init() installs within a scope is let go as the scope ends, as at the end of a process.
    init(started);
    ASSERT_NE(installed(), nullptr);
    record(Level::info, "started", "two");
    {
      Scope own(inner);
      record(Level::info, "inner", "three");
      // A log held while another is installed in its place still takes what is appended to it.
      append(*before, Level::info, "held", "four", nlohmann::ordered_json::object());
    }
    record(Level::info, "started", "five");
  }
  // The same object as before, not one opened again on the same file, so pointers held across a
  // scope stay usable.
  EXPECT_EQ(installed(), before);
  record(Level::info, "outer", "six");
  // "four" was appended through the held pointer while the inner log was installed, and still
  // landed here, between the entries recorded before and after.
  EXPECT_EQ(logged_in(outer), (std::vector<std::string>{"outer one", "held four", "outer six"}));
  EXPECT_EQ(logged_in(started), (std::vector<std::string>{"started two", "started five"}));
  EXPECT_EQ(logged_in(inner), (std::vector<std::string>{"inner three"}));
}

// A folder whose log cannot be opened leaves the log off within the scope, as init() does.
TEST(InstalledLog, a_scope_whose_log_cannot_be_opened_has_none) {
  testing::TempHome home;
  std::filesystem::create_directories(home.path() / "logs.jsonl");
  ::testing::internal::CaptureStderr();
  // Must come after the capture starts, as the constructor itself tries to open the log and
  // reports the failure.
  Scope broken(home.path());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quorvel: error: log-unavailable: the log can't be opened: Is a directory\n");
  EXPECT_EQ(installed(), nullptr);
}

TEST(ExportName, carries_the_day_it_is_given) {
  EXPECT_EQ(export_file_name("2026-12-19"), "Quorvel logs 2026-12-19.jsonl");
}

}  // namespace
}  // namespace quorvel::logs
