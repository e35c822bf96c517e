#include "office/text.hpp"

#include <zip.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "office/xml.hpp"
#include "text/utf8.hpp"

namespace quorvel::office {

namespace {

using core::fail;
using core::Result;

// The parts every package of a kind is read from.
namespace parts {
constexpr std::string_view document = "word/document.xml";
constexpr std::string_view shared_strings = "xl/sharedStrings.xml";
constexpr std::string_view workbook = "xl/workbook.xml";
constexpr std::string_view workbook_relationships = "xl/_rels/workbook.xml.rels";
constexpr std::string_view presentation = "ppt/presentation.xml";
constexpr std::string_view presentation_relationships = "ppt/_rels/presentation.xml.rels";
}  // namespace parts

// A sheet has 16,384 columns (A to XFD); a reference past them names no column, so that a
// reference of many letters cannot make a row of billions of cells.
constexpr std::size_t last_column = 16'384;

namespace says {
const std::string not_office = "it isn't a valid Office file";
std::string no_part(std::string_view part) { return "it has no " + std::string(part); }
std::string too_big(std::string_view part) { return "its " + std::string(part) + " unpacks to over 64 MB"; }
std::string unreadable(std::string_view part, std::string_view why) {
  return "its " + std::string(part) + " could not be read: " + std::string(why);
}
std::string bad_xml(std::string_view part, std::string_view why) {
  return "its XML could not be read: " + std::string(part) + ", " + std::string(why);
}
}  // namespace says

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text as it is built. Appending stops one character past the cap, which is all the cut needs
// to know, so a small archive cannot build a text of gigabytes.
class Capped {
 public:
  void append(std::string_view s) {
    const std::size_t room = this->room();
    if (room == 0) return;
    std::size_t bytes = 0, taken = 0;
    for (; bytes < s.size(); ++bytes) {
      if (is_continuation(s[bytes])) continue;
      if (taken == room) break;
      ++taken;
    }
    out_.append(s.data(), bytes);
    chars_ += taken;
  }

  // How many more characters are taken: one past the cap at most.
  std::size_t room() const { return chars_ > limits::text_chars ? 0 : limits::text_chars + 1 - chars_; }

  std::string finish() && {
    if (chars_ > limits::text_chars) {
      // Exactly one character too many is held: drop it, whatever its length in bytes.
      auto last = out_.size() - 1;
      while (last > 0 && is_continuation(out_[last])) --last;
      out_.resize(last);
      out_ += cut_note;
    }
    return std::move(out_);
  }

 private:
  std::string out_;
  std::size_t chars_ = 0;
};

bool only_white_space(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    auto d = utf8::decode(s, at);
    if (!d.valid || !utf8::is_white_space(d.code_point)) return false;
    at += d.length;
  }
  return true;
}

std::string_view trimmed(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    auto d = utf8::decode(s, start);
    if (!d.valid || !utf8::is_white_space(d.code_point)) break;
    start += d.length;
  }
  s.remove_prefix(start);
  // Walk back one character at a time: a character starts at its first byte that is no continuation.
  while (!s.empty()) {
    auto begin = s.size() - 1;
    while (begin > 0 && is_continuation(s[begin])) --begin;
    auto d = utf8::decode(s, begin);
    if (!d.valid || !utf8::is_white_space(d.code_point)) break;
    s.remove_suffix(s.size() - begin);
  }
  return s;
}

Result<void> parse(const Archive& archive, std::string_view part, xml::Events& events) {
  QV_TRY(auto content, read_part(archive, part));
  auto read = xml::read(content, events);
  if (!read) return fail(says::bad_xml(part, read.error().message));
  return {};
}

// A slide's rules, which a Word document's extend: text elements, line breaks, paragraph ends.
class SlideText : public xml::Events {
 public:
  explicit SlideText(Capped& out) : out_(out) {}
  void start(const xml::Tag& tag) override {
    if (tag.local == "t")
      in_text_ = true;
    else if (tag.local == "br")
      out_.append("\n");
  }
  void end(std::string_view local) override {
    if (local == "t")
      in_text_ = false;
    else if (local == "p")
      out_.append("\n");
  }
  void text(std::string_view text) override {
    if (in_text_) out_.append(text);
  }

 protected:
  Capped& out_;

 private:
  bool in_text_ = false;
};

class DocumentText : public SlideText {
 public:
  using SlideText::SlideText;
  void start(const xml::Tag& tag) override {
    if (tag.local == "cr")
      out_.append("\n");
    else if (tag.local == "tabs")
      in_tabs_ = true;
    else if (tag.local == "tab" && !in_tabs_)
      out_.append("\t");
    else
      SlideText::start(tag);
  }
  void end(std::string_view local) override {
    if (local == "tabs") in_tabs_ = false;
    SlideText::end(local);
  }

 private:
  bool in_tabs_ = false;  // a tab stop's definition is no tab
};

// A cell's text as a place in an arena, with what a row needs to know of it: its length without
// its trailing tabs and whether it is only white space. The shared strings and a row's own values
// are each held once in their arena, so a long string that many cells share is never copied into
// each of them.
struct Span {
  enum From : std::uint8_t { nothing, shared, own };
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t kept = 0;  // the length without trailing tabs
  bool white = true;
  From from = nothing;
};

// Arenas hold one part's text at most, so their offsets fit 32 bits.
static_assert(limits::part_bytes < UINT32_MAX);

Span span_of(std::string& arena, std::string_view text, Span::From from) {
  Span span{static_cast<std::uint32_t>(arena.size()), static_cast<std::uint32_t>(text.size()), 0,
            only_white_space(text), from};
  auto last = text.find_last_not_of('\t');
  span.kept = last == std::string_view::npos ? 0 : static_cast<std::uint32_t>(last + 1);
  arena += text;
  return span;
}

class SharedStrings : public xml::Events {
 public:
  void start(const xml::Tag& tag) override {
    if (tag.local == "t")
      in_t_ = true;
    else if (tag.local == "rPh")
      in_phonetic_ = true;
  }
  void end(std::string_view local) override {
    if (local == "t") {
      in_t_ = false;
    } else if (local == "rPh") {
      in_phonetic_ = false;
    } else if (local == "si") {
      list.push_back(span_of(arena, current_, Span::shared));
      current_.clear();
    }
  }
  void text(std::string_view text) override {
    if (in_t_ && !in_phonetic_) current_ += text;
  }

  std::string arena;
  std::vector<Span> list;

 private:
  bool in_t_ = false;
  bool in_phonetic_ = false;  // phonetic runs are a reading aid, not the cell's text
  std::string current_;
};

// The column of a cell reference ("B7" is 1), or none without leading letters or past XFD.
std::optional<std::size_t> column_of(std::optional<std::string_view> reference) {
  if (!reference) return std::nullopt;
  std::size_t value = 0, letters = 0;
  for (char c : *reference) {
    char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper < 'A' || upper > 'Z') break;
    value = value * 26 + static_cast<std::size_t>(upper - 'A' + 1);
    if (value > last_column) return std::nullopt;
    ++letters;
  }
  if (letters == 0) return std::nullopt;
  return value - 1;
}

// A shared string's index: digits after an optional "+", nothing else.
std::optional<std::size_t> string_index(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::size_t index = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::size_t>(c - '0');
    if (index > (SIZE_MAX - digit) / 10) return std::nullopt;
    index = index * 10 + digit;
  }
  return index;
}

struct SheetCell {
  std::optional<std::size_t> column;
  std::string value;
  std::string type;  // empty when the cell has none
};

// A row is written as its cells joined with tabs, trailing tabs removed, unless it is only white
// space. Only the characters the text can still take matter, so the cells past that many places
// (which no later cell can replace, having no column) are kept as two facts alone: whether one of
// them has text, and whether one has anything but tabs, which carries the line past the cap.
class SheetRows : public xml::Events {
 public:
  SheetRows(const SharedStrings& shared, Capped& out) : shared_(shared), out_(out) {}

  void start(const xml::Tag& tag) override {
    if (tag.local == "c") {
      cell_.column = column_of(tag.attribute("r"));
      cell_.value.clear();
      cell_.type = tag.attribute("t").value_or("");
    } else if (tag.local == "v" || tag.local == "t") {
      in_value_ = true;
    }
  }
  void end(std::string_view local) override {
    if (local == "v" || local == "t")
      in_value_ = false;
    else if (local == "c")
      place_cell();
    else if (local == "row")
      write_row();
  }
  void text(std::string_view text) override {
    if (in_value_) cell_.value += text;
  }

 private:
  void place_cell() {
    const std::size_t places = std::max(last_column, out_.room() + 1);
    if (!cell_.column && (past_places_ || row_.size() >= places)) {
      past_places_ = true;
      auto span = cell_span(scratch_);
      scratch_.clear();
      past_text_ = past_text_ || !span.white;
      past_beyond_tabs_ = past_beyond_tabs_ || span.kept > 0;
      return;
    }
    auto place = cell_.column.value_or(row_.size());
    if (place >= row_.size()) row_.resize(place + 1);
    row_[place] = cell_span(own_);
  }

  Span cell_span(std::string& arena) const {
    if (cell_.type == "b") return span_of(arena, trimmed(cell_.value) == "1" ? "TRUE" : "FALSE", Span::own);
    if (cell_.type == "s") {
      auto index = string_index(trimmed(cell_.value));
      return index && *index < shared_.list.size() ? shared_.list[*index] : Span{};
    }
    return span_of(arena, cell_.value, Span::own);
  }

  std::string_view text_of(const Span& span, std::size_t length) const {
    if (span.from == Span::nothing) return {};
    const std::string& arena = span.from == Span::shared ? shared_.arena : own_;
    return std::string_view(arena).substr(span.offset, length);
  }

  void write_row() {
    bool any_text = past_text_;
    std::size_t last = 0, significant = 0;  // significant: how many places carry more than tabs
    for (std::size_t i = 0; i < row_.size(); ++i) {
      any_text = any_text || !row_[i].white;
      if (row_[i].kept > 0) last = i, significant = i + 1;
    }
    if (any_text) {
      // Past the places kept, something other than a tab carries the line past the cap: every
      // place kept is written in full, and the cap takes what it can of them.
      const bool whole = past_beyond_tabs_;
      const std::size_t count = whole ? row_.size() : significant;
      for (std::size_t i = 0; i < count; ++i) {
        if (i) out_.append("\t");
        const Span& span = row_[i];
        out_.append(text_of(span, !whole && i == last ? span.kept : span.length));
      }
      out_.append("\n");
    }
    row_.clear();
    own_.clear();
    past_places_ = past_text_ = past_beyond_tabs_ = false;
  }

  const SharedStrings& shared_;
  Capped& out_;
  SheetCell cell_;
  bool in_value_ = false;
  std::vector<Span> row_;
  std::string own_;      // the row's own values: inline strings, numbers, booleans
  std::string scratch_;  // a cell past the places kept, for the moment it is looked at
  bool past_places_ = false;
  bool past_text_ = false;
  bool past_beyond_tabs_ = false;
};

// The targets of a relationships part by their ids; the first relationship with an id counts.
class Relationships : public xml::Events {
 public:
  void start(const xml::Tag& tag) override {
    if (tag.local != "Relationship") return;
    auto id = tag.attribute("Id");
    auto target = tag.attribute("Target");
    if (id && target) targets.try_emplace(std::string(*id), std::string(*target));
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}

  std::unordered_map<std::string, std::string> targets;
};

// A relationship's target as a part name: from the archive's root after a leading "/", else
// relative to the main part's folder.
std::string resolve(std::string_view base, std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  std::vector<std::string_view> segments;
  auto split = [](std::string_view s, auto each) {
    for (std::size_t start = 0;;) {
      auto slash = s.find('/', start);
      each(s.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
      if (slash == std::string_view::npos) return;
      start = slash + 1;
    }
  };
  split(base, [&](std::string_view s) {
    if (!s.empty()) segments.push_back(s);
  });
  split(target, [&](std::string_view s) {
    if (s.empty() || s == ".") return;
    if (s == "..") {
      if (!segments.empty()) segments.pop_back();
      return;
    }
    segments.push_back(s);
  });
  std::string path;
  for (auto s : segments) {
    if (!path.empty()) path += '/';
    path += s;
  }
  return path;
}

class Entries : public xml::Events {
 public:
  Entries(std::string_view wanted, const Relationships& relationships, std::string_view base)
      : wanted_(wanted), relationships_(relationships), base_(base) {}

  void start(const xml::Tag& tag) override {
    if (tag.local != wanted_) return;
    auto id = tag.attribute("r:id");
    if (!id) return;
    auto found = relationships_.targets.find(std::string(*id));
    if (found == relationships_.targets.end()) return;
    list.push_back({std::string(tag.attribute("name").value_or("")), resolve(base_, found->second)});
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}

  std::vector<PartEntry> list;

 private:
  std::string_view wanted_;
  const Relationships& relationships_;
  std::string_view base_;
};

Result<std::string> word_text(const Archive& archive) {
  Capped out;
  DocumentText document(out);
  QV_CHECK(parse(archive, parts::document, document));
  return std::move(out).finish();
}

Result<std::string> excel_text(const Archive& archive) {
  SharedStrings shared;
  if (archive.holds(parts::shared_strings)) {
    QV_CHECK(parse(archive, parts::shared_strings, shared));
  }
  QV_TRY(auto sheets, part_list(archive, parts::workbook, parts::workbook_relationships, "sheet"));
  Capped out;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Every row ends with a line feed, so the "\n" between blocks leaves a blank line.
    if (i) out.append("\n");
    out.append("Sheet: ");
    out.append(sheets[i].name);
    out.append("\n");
    SheetRows rows(shared, out);
    QV_CHECK(parse(archive, sheets[i].path, rows));
  }
  return std::move(out).finish();
}

Result<std::string> powerpoint_text(const Archive& archive) {
  QV_TRY(auto slides, part_list(archive, parts::presentation, parts::presentation_relationships, "sldId"));
  Capped out;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    if (i) out.append("\n");
    out.append("Slide " + std::to_string(i + 1) + "\n");
    SlideText slide(out);
    QV_CHECK(parse(archive, slides[i].path, slide));
  }
  return std::move(out).finish();
}

}  // namespace

Result<Archive> Archive::open(std::string_view bytes) {
  // libzip takes no bytes at all for an empty archive; no Office file is empty.
  if (bytes.empty()) return fail(says::not_office);
  zip_error_t error;
  ::zip_error_init(&error);
  zip_t* z = nullptr;
  if (zip_source_t* source = ::zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error)) {
    z = ::zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!z) ::zip_source_free(source);
  }
  ::zip_error_fini(&error);
  if (!z) return fail(says::not_office);
  return Archive(z);
}

Archive::~Archive() {
  if (zip_) ::zip_discard(zip_);
}

bool Archive::holds(std::string_view part) const {
  if (part.find('\0') != std::string_view::npos) return false;
  return ::zip_name_locate(zip_, std::string(part).c_str(), 0) >= 0;
}

Result<std::string> read_part(const Archive& archive, std::string_view part) {
  // A name holding a NUL would be looked up as its start: no entry has it.
  if (part.find('\0') != std::string_view::npos) return fail(says::no_part(part));
  const std::string name(part);
  zip_int64_t index = ::zip_name_locate(archive.handle(), name.c_str(), 0);
  if (index < 0) return fail(says::no_part(part));
  zip_stat_t stat;
  ::zip_stat_init(&stat);
  const bool sized = ::zip_stat_index(archive.handle(), index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);

  struct Entry {
    zip_file_t* file;
    ~Entry() {
      if (file) ::zip_fclose(file);
    }
  } entry{::zip_fopen_index(archive.handle(), static_cast<zip_uint64_t>(index), 0)};
  if (!entry.file) return fail(says::no_part(part));

  // One byte more than the bound tells a part that is too big from one that fills it exactly.
  const std::uint64_t limit = limits::part_bytes + 1;
  std::string content;
  content.reserve(sized ? std::min<std::uint64_t>(stat.size, limit) : 0);
  char buffer[64 * 1024];
  while (content.size() < limit) {
    auto want = std::min<std::uint64_t>(sizeof buffer, limit - content.size());
    zip_int64_t got = ::zip_fread(entry.file, buffer, want);
    if (got < 0) return fail(says::unreadable(part, ::zip_file_strerror(entry.file)));
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  if (content.size() > limits::part_bytes) return fail(says::too_big(part));
  if (!utf8::is_valid(content)) return fail(says::unreadable(part, "it is not UTF-8 text"));
  return content;
}

Result<std::vector<PartEntry>> part_list(const Archive& archive, std::string_view main_part,
                                         std::string_view relationships_part, std::string_view element) {
  Relationships relationships;
  QV_CHECK(parse(archive, relationships_part, relationships));
  auto slash = main_part.rfind('/');
  auto base = slash == std::string_view::npos ? std::string_view() : main_part.substr(0, slash);
  Entries entries(element, relationships, base);
  QV_CHECK(parse(archive, main_part, entries));
  return std::move(entries.list);
}

Result<std::string> text(OfficeKind kind, std::string_view bytes) {
  QV_TRY(auto archive, Archive::open(bytes));
  switch (kind) {
    case OfficeKind::Word:
      return word_text(archive);
    case OfficeKind::Excel:
      return excel_text(archive);
    case OfficeKind::PowerPoint:
      return powerpoint_text(archive);
  }
  return fail(says::not_office);
}

}  // namespace quorvel::office
