// The strict reader: a text read once by Boost.JSON's parser into a value, or straight into its
// records. At a fault of syntax nlohmann's parser reads the text again for its reason, worded as
// the readers of this system have always worded it; a text the quick reading is unsure of is read
// the slow way, into a value first, whose reader then says why.

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/bounded.hpp"
#include "core/json/codec.hpp"
#include "core/json/events.hpp"
#include "core/json/record_reading.hpp"
#include "core/json/stream.hpp"
#include "core/json/strict_builder.hpp"

namespace quorvel::core::json {

namespace {

// nlohmann's SAX parser reading from a place of a text that the quick reading read up to a fault:
// what was before is known sound, so only the fault is looked for.
class FaultFinder : public NotesFault {
 public:
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(std::int64_t) { return true; }
  bool number_unsigned(std::uint64_t) { return true; }
  bool number_float(double, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Value::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(std::string&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
};

// Where a byte is, as the library's reasons say it: lines counted by line feeds, columns from 1.
// Counted from a place kept (core/json/events.hpp), the text before it is not read again.
std::string position_of(std::string_view text, std::size_t at, const detail::Resume& kept = {}) {
  const std::size_t from = kept.from == detail::Resume::start ? 0 : kept.from;
  auto before = text.substr(from, at - from);
  auto line = 1 + kept.line + std::size_t(std::count(before.begin(), before.end(), '\n'));
  auto feed = before.rfind('\n');
  auto column = feed == std::string_view::npos ? kept.column + before.size() + 1 : before.size() - feed;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// JSON text never holds a raw NUL, inside a string or out, so a text the quick reading read whole holds
// none; one it stopped in holds none before where it last kept its place.
std::size_t nul_after(std::string_view text, const detail::Resume& kept) {
  const std::size_t from = kept.from == detail::Resume::start ? 0 : kept.from;
  return text.find('\0', from);
}

// What the library's parser made of a text: read or not, why not, and how far it had read.
struct Reading {
  bool ok = false;
  std::string why;
  std::size_t failed_at = std::string::npos;
};

// The text read whole by the library's parser, as the strict reader read it before the quick reading.
Reading read_by_the_library(std::string_view text, std::size_t deepest, Value& root,
                            std::size_t most_built = unbounded, std::size_t* built = nullptr) {
  StrictBuilder builder(root, deepest, nullptr, {}, most_built);
  const bool ok = Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
  if (built) *built = builder.built();
  return {ok, builder.why(), builder.failed_at()};
}

// The library's parser reads the text from where the quick reading last kept its place, put first in
// the same place by a small made-up text before it, so that its reason is the one it gives for the
// whole text; the line and column it names are moved back to the whole text's.
Reading read_again(std::string_view text, std::size_t deepest, const detail::Resume& at) {
  if (at.from == detail::Resume::start) {
    Value ignored;
    return read_by_the_library(text, deepest, ignored);
  }
  using detail::Expecting;
  std::string before;
  const std::size_t outer = at.open.empty() ? 0 : at.open.size() - 1;
  for (std::size_t i = 0; i < outer; ++i) before += at.open[i] == '[' ? "[" : "{\"\":";
  switch (at.expecting) {
    case Expecting::value:
      if (!at.open.empty()) before += at.open.back() == '[' ? "[" : "{\"\":";
      break;
    case Expecting::key: before += "{"; break;
    case Expecting::colon: before += "{\"\""; break;
    case Expecting::next_item: before += "[0"; break;
    case Expecting::next_member: before += "{\"\":0"; break;
    case Expecting::end: before += "0"; break;
  }
  before += ' ';  // so that no number of its runs on into the text's
  std::string again = before;
  again += text.substr(at.from);
  FaultFinder finder;
  Reading out;
  out.ok = Value::sax_parse(again.begin(), again.end(), &finder, nlohmann::detail::input_format_t::json, true);
  out.why = finder.why();
  if (finder.failed_at() != std::string::npos) out.failed_at = finder.failed_at() - before.size() + at.from;
  // "parse error at line L, column C: …", counted in the made-up text.
  static constexpr std::string_view head = "parse error at line ";
  if (!out.why.starts_with(head)) return out;
  std::size_t line = 0;
  std::size_t column = 0;
  const char* from = out.why.data() + head.size();
  const char* end = out.why.data() + out.why.size();
  auto [after_line, ec] = std::from_chars(from, end, line);
  static constexpr std::string_view between = ", column ";
  if (ec != std::errc() || std::string_view(after_line, std::size_t(end - after_line)).substr(0, between.size()) != between)
    return out;
  auto [after_column, ec2] = std::from_chars(after_line + between.size(), end, column);
  if (ec2 != std::errc()) return out;
  // On the made-up text's first line the column counts its bytes; the library says column 0 only just
  // after it has stepped back over a line feed, and says so for the whole text too.
  if (line == 1 && column != 0) column = column - before.size() + at.column;
  line += at.line;
  out.why = std::string(head) + std::to_string(line) + std::string(between) + std::to_string(column) +
            std::string(after_column, std::size_t(end - after_column));
  return out;
}

Result<Value> parse_bounded(std::string_view text, std::size_t deepest, const Stream* stream, std::size_t most_built,
                            std::size_t* built) {
  // The library's lexer takes a NUL byte for the end of the text, so what follows one would go unread.
  // Only a fault of syntax before it, or the value's passing what it may take, which comes before it
  // as the reading stops there, keeps its own reason: a repeated member must not hide it from callers
  // that forgive one and read again. It is looked for from the quick reading's last place kept, as the
  // text behind that may be gone once it has read.
  std::size_t nul = std::string_view::npos;
  std::string nul_reason;
  auto look_for_nul = [&](const detail::Resume& kept) {
    nul = nul_after(text, kept);
    if (nul != std::string_view::npos) nul_reason = "parse error at " + position_of(text, nul, kept) + ": unexpected NUL byte";
  };
  Value root;
  Reading reading;
  if (stream) {
    // Long answers: at a fault, the library's parser reads again from the last place kept.
    StrictBuilder builder(root, deepest, stream, text);
    detail::Resume resume;
    const auto scanned = detail::read_events(text, builder, deepest, stream->passed ? &stream->passed : nullptr, &resume);
    if (scanned != detail::Scanned::read) look_for_nul(resume);
    switch (scanned) {
      case detail::Scanned::read: reading.ok = true; break;
      case detail::Scanned::refused: reading.why = builder.why(); break;
      case detail::Scanned::fault:
        reading = read_again(text, deepest, resume);
        // Read whole by the library, the text is refused all the same: at its NUL, or for no reason
        // the quick reading could find.
        if (reading.ok && nul == std::string_view::npos) return fail(std::string("unreadable JSON"));
        reading.ok = false;
        break;
    }
  } else {
    StrictBuilder builder(root, deepest, nullptr, {}, most_built);
    const auto scanned = detail::read_events(text, builder, deepest);
    if (built) *built = builder.built();
    if (scanned == detail::Scanned::read) return root;
    look_for_nul({});
    if (scanned == detail::Scanned::refused && (nul == std::string_view::npos || builder.over_budget()))
      return fail(std::string(builder.why()));
    // A fault, or a NUL: the library's parser reads the whole text and says why.
    root = Value();
    reading = read_by_the_library(text, deepest, root, most_built, built);
  }
  if (nul != std::string_view::npos && reading.failed_at > nul) return fail(nul_reason);
  if (!reading.ok) return fail(reading.why.empty() ? std::string("unreadable JSON") : reading.why);
  return root;
}

}  // namespace

Result<Value> parse_strict(std::string_view text, std::size_t deepest) { return parse_strict(text, deepest, nullptr); }

std::string too_large_a_value(std::size_t most_built) {
  const std::size_t mib = std::size_t(1) << 20;
  const std::string most = most_built % mib == 0 ? std::to_string(most_built / mib) + " MiB"
                                                 : std::to_string(most_built) + " bytes";
  return "the value would take more than " + most + " to hold";
}

Result<Value> parse_strict_within(std::string_view text, std::size_t most_built, std::size_t* built) {
  return parse_bounded(text, deepest_nesting, nullptr, most_built, built);
}

Result<Value> parse_strict(std::string_view text, std::size_t deepest, const Stream* stream) {
  return parse_bounded(text, deepest, stream, unbounded, nullptr);
}

}  // namespace quorvel::core::json

namespace quorvel::core::json::detail {

std::unique_ptr<ItemReader> record_items(const Into& item, ItemPlaces places, std::string_view text) {
  return std::make_unique<RecordItems>(item, places, text);
}

namespace {
struct AlignedRange {
  std::uintptr_t begin;
  std::uintptr_t end;
};
AlignedRange large_pages_within(const void* block, std::size_t size, std::size_t used) {
  constexpr std::uintptr_t large = large_page;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  return {(at + used + large - 1) & ~(large - 1), (at + size) & ~(large - 1)};
}
}  // namespace

void prefer_large_pages(const void* block, std::size_t size, std::size_t used) {
  // Only a block the allocator maps on its own, as it does all from 32 MiB (base/memory.cpp): a large
  // page inside an arena could be filled again by the kernel after the arena gives it back.
  if (size < large_pages_from) return;
  const auto [begin, end] = large_pages_within(block, size, used);
  // A hint only: where large pages are off or none is free, small ones are faulted in as before.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void LargePagesWhileFilled::filling(const void* block, std::size_t size, std::size_t used) {
  filled();
  if (size >= large_pages_from) return prefer_large_pages(block, size, used);
  if (size < large_pages_while_filled_from) return;
  const auto [begin, end] = large_pages_within(block, size, used);
  if (end <= begin || ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) return;
  begin_ = begin;
  end_ = end;
}

void LargePagesWhileFilled::filled() {
  if (end_ <= begin_) return;
  // The range keeps its large pages; what is faulted there from now on is small again.
  ::madvise(reinterpret_cast<void*>(begin_), end_ - begin_, MADV_NOHUGEPAGE);
  begin_ = end_ = 0;
}

bool read_direct(const Into& into, void* out, std::string_view text, std::size_t deepest) {
  // A NUL, as any other fault, is left to the slow way, which words it.
  RecordReading reading(into, out, deepest, text);
  return read_events(text, reading, deepest) == Scanned::read && reading.whole();
}

}  // namespace quorvel::core::json::detail
