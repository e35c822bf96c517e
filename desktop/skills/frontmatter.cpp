/*
 * Turns the text of a SKILL.md into its checked frontmatter and body, and writes such a pair back
 * as text. read evens out the line ends, splits the text at the two `---` lines, groups the lines
 * between them into entries by key, parses the value of every entry by its first character, and
 * then checks the four known parts. The first failure ends the reading and travels up as one
 * sentence. The lines and entries are views into a string local to read, so nothing may keep them
 * after it returns. The parser handles a small set of YAML-like forms; a nested map is recognised
 * but not taken apart.
 */
#include "skills/frontmatter.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/texts.hpp"
#include "text/utf8.hpp"

namespace quorvel::skills::frontmatter {

namespace {

using core::fail;
using core::Result;
using core::trim;
using core::trim_end;

constexpr std::size_t max_name = 64;
constexpr std::size_t max_description = 1024;
constexpr std::size_t max_license = 200;
constexpr std::size_t max_compatibility = 500;

// How the file is told wrong; the checks of the four parts read "SKILL.md: " and their sentence.
namespace says {
const std::string no_opening = "SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`";
const std::string no_closing = "SKILL.md's frontmatter never ends: close it with a line of `---`";
std::string indented(std::size_t line) {
  return "line " + std::to_string(line) + " of SKILL.md's frontmatter is indented, under no key";
}
std::string no_key(std::size_t line, std::string_view text) {
  return "line " + std::to_string(line) + " of SKILL.md's frontmatter is no `key: value`: " + std::string(text);
}
std::string twice(std::string_view key) { return "SKILL.md's frontmatter gives `" + std::string(key) + "` twice"; }
std::string bad_value(std::string_view key, std::string_view why) {
  return "SKILL.md's `" + std::string(key) + "`: " + std::string(why);
}
std::string not_text(std::string_view key) { return "SKILL.md's `" + std::string(key) + "` must be text"; }
std::string part(std::string_view sentence) { return "SKILL.md: " + std::string(sentence); }
std::string too_long(std::string_view what, std::size_t limit) {
  return part("a skill's " + std::string(what) + " is at most " + std::to_string(limit) + " characters");
}

const std::string unclosed_quotes = "its quotes never close";
const std::string unclosed_list = "a `[…]` list never closes";
const std::string block_on_its_line = "a `|` or `>` block starts on the line after it";
std::string after_quote(std::string_view rest) { return "it goes on after its closing quote: " + std::string(rest); }
}  // namespace says

// Sets length even when the answer is no. Callers move on by it, so a white space character of
// several bytes is passed whole; invalid bytes never count as white.
bool is_white(std::string_view text, std::size_t at, std::size_t* length) {
  auto d = utf8::decode(text, at);
  *length = d.length;
  return d.valid && utf8::is_white_space(d.code_point);
}

std::string_view trim_start(std::string_view text) {
  std::size_t at = 0, length = 0;
  while (at < text.size() && is_white(text, at, &length)) at += length;
  return text.substr(at);
}

// Bytes of white space a line starts with.
std::size_t indentation(std::string_view line) {
  std::size_t at = 0, length = 0;
  while (at < line.size() && is_white(line, at, &length)) at += length;
  return at;
}

bool is_blank(std::string_view line) { return trim(line).empty(); }

bool is_quote(char c) { return c == '"' || c == '\''; }

// A text whose first character is '#' is all comment; any other ends before its first " #".
std::string_view cut_comment(std::string_view text) {
  // A '#' without a space before it stays: "C# code" is kept whole, "blue # dark" becomes "blue".
  // Without a " #" find answers npos, and substr then returns the whole text.
  if (text.starts_with('#')) return {};
  return text.substr(0, text.find(" #"));
}

// text is a copy because escapes change it, while rest still points into the string given to
// read_quoted, which must outlive it.
struct Quoted {
  std::string text;
  std::string_view rest;  // after the closing quote
};

// Writes one character as UTF-8: the leading byte tells the length, and every further byte carries
// six bits. U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void append_char(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The four characters after "\u" as a character: hexadecimal with an optional leading plus, like
// a number read in base 16; anything else stands for U+FFFD.
char32_t escaped_char(std::string_view digits) {
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 0xFFFD;
  char32_t c = 0;
  for (char d : digits) {
    int v = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
    if (v < 0) return 0xFFFD;
    c = c * 16 + static_cast<char32_t>(v);
  }
  // D800 to DFFF are halves of UTF-16 pairs and no characters of their own; encoding one would
  // make the output invalid UTF-8.
  return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
}

// Reads the quoted string at the start of text (its first character is the quote).
Result<Quoted> read_quoted(std::string_view text) {
  // Callers must have checked that text isn't empty.
  const char quote = text[0];
  std::string out;
  std::size_t at = 1;
  while (at < text.size()) {
    char c = text[at];
    if (c == quote) {
      // Between single quotes a doubled quote stands for one, so 'it''s' reads as it's. The next
      // character has to be looked at before the string may be taken as closed.
      if (quote == '\'' && at + 1 < text.size() && text[at + 1] == '\'') {
        out += '\'';
        at += 2;
        continue;
      }
      return Quoted{std::move(out), text.substr(at + 1)};
    }
    // Backslashes escape between double quotes only. One that is the very last byte is copied like
    // any other, and the loop then ends with the quotes unclosed.
    if (quote == '"' && c == '\\' && at + 1 < text.size()) {
      char e = text[at + 1];
      at += 2;
      if (e == 'n') {
        out += '\n';
      } else if (e == 't') {
        out += '\t';
      } else if (e == 'u') {
        // Four characters, not bytes, are used up whatever they are.
        std::size_t end = at;
        for (int n = 0; n < 4 && end < text.size(); ++n) end += utf8::decode(text, end).length;
        append_char(out, escaped_char(text.substr(at, end - at)));
        at = end;
      } else {
        // Any other character stands for itself, a multi-byte one whole.
        std::size_t length = utf8::decode(text, at - 1).length;
        // at already stands one past the first byte of the escaped character, hence the start at
        // at - 1 and the step of length - 1.
        out.append(text.substr(at - 1, length));
        at += length - 1;
      }
      continue;
    }
    // Going byte by byte can't split a character wrongly: in UTF-8 the bytes of a multi-byte
    // character are all 0x80 or more, so none of them looks like a quote or a backslash.
    out += c;
    ++at;
  }
  return fail(says::unclosed_quotes);
}

struct List {
  std::vector<std::string> items;
};
// A value that is neither text nor a list, such as a nested map. It is no failure by itself; it
// becomes one when text_of is asked for that key.
struct Other {};
using Value = std::variant<std::string, List, Other>;

// value and more point into the text held by read; key is its own copy, which read_known in turn
// refers to through views.
struct Entry {
  std::string key;
  std::string_view value;
  std::vector<std::string_view> more;  // the blank or indented lines under the key line
};

// v and the continuation lines, each trimmed, the empty ones left out, joined with one space.
std::string joined(std::string_view v, const std::vector<std::string_view>& more) {
  std::string out(v);
  for (auto line : more) {
    auto t = trim(line);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// Expects trimmed lines that all start with '-', as read_under_empty makes sure of; the first
// character is dropped unseen.
Result<Value> read_block_list(const std::vector<std::string_view>& lines) {
  List list;
  for (auto line : lines) {
    auto item = trim(line.substr(1));
    if (!item.empty() && is_quote(item[0])) {
      // An item whose quotes never close doesn't fail the file: it falls through and is kept as
      // plain text, quotes included.
      if (auto q = read_quoted(item)) {
        list.items.push_back(std::move(q->text));
        continue;
      }
    }
    list.items.emplace_back(trim(cut_comment(item)));
  }
  return Value{std::move(list)};
}

Result<Value> read_under_empty(const std::vector<std::string_view>& more) {
  std::vector<std::string_view> lines;
  for (auto line : more) {
    auto t = trim(line);
    if (!t.empty() && !t.starts_with('#')) lines.push_back(t);
  }
  // A key with nothing under it is an empty text, which text_of later treats like a key that isn't
  // there.
  if (lines.empty()) return Value{std::string()};
  // One line without a dash is enough to make the whole value Other.
  for (auto line : lines)
    if (!line.starts_with('-')) return Value{Other{}};
  return read_block_list(lines);
}

Result<Value> read_quoted_value(std::string_view v, const std::vector<std::string_view>& more) {
  // q.rest below points into this string, so it has to live until the function returns.
  auto text = joined(v, more);
  QV_TRY(auto q, read_quoted(text));
  // After the closing quote a comment may follow, but nothing else: `"a" # note` passes, `"a" b`
  // fails.
  if (!trim(cut_comment(q.rest)).empty()) return fail(says::after_quote(q.rest));
  return Value{std::move(q.text)};
}

Result<Value> read_flow_list(std::string_view v, const std::vector<std::string_view>& more) {
  // Kept in a variable because text and rest are views into it; this also lets a list run over
  // several lines.
  auto whole = joined(v, more);
  auto text = trim(cut_comment(whole));
  if (text.size() < 2 || !text.starts_with('[') || !text.ends_with(']')) return fail(says::unclosed_list);
  auto rest = trim_start(text.substr(1, text.size() - 2));
  List list;
  // Every round takes one item and at most one comma after it. "a,,b" gives a, an empty item and
  // b, while "a," gives a alone, because nothing is left once the comma is gone.
  while (!rest.empty()) {
    if (is_quote(rest[0])) {
      QV_TRY(auto q, read_quoted(rest));
      list.items.push_back(std::move(q.text));
      rest = trim_start(q.rest);
    } else {
      auto comma = rest.find(',');
      list.items.emplace_back(trim(rest.substr(0, comma)));
      // The comma stays at the front of rest, so that quoted and plain items both leave it to the
      // shared step below.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    }
    if (rest.starts_with(',')) rest.remove_prefix(1);
    rest = trim_start(rest);
  }
  return Value{std::move(list)};
}

Result<Value> read_block_text(std::string_view v, const std::vector<std::string_view>& lines) {
  const char style = v[0];
  auto after = v.substr(1);
  // Indicators such as the "-" in "|-" or the "2" in ">2" are accepted and have no effect: the
  // indentation is measured from the lines, and the ends are trimmed anyway.
  while (!after.empty() && (after[0] == '+' || after[0] == '-' || (after[0] >= '0' && after[0] <= '9')))
    after.remove_prefix(1);
  if (!trim(cut_comment(after)).empty()) return fail(says::block_on_its_line);
  // The smallest indentation, in bytes, of the lines that aren't blank. Counting blank ones would
  // let an empty line bring it down to 0 and leave the indentation in the text.
  std::optional<std::size_t> common;
  for (auto line : lines)
    if (!is_blank(line)) common = std::min(common.value_or(line.size()), indentation(line));
  auto cut = [&](std::string_view line) -> std::string_view {
    std::size_t n = common.value_or(0);
    if (line.size() < n) return {};
    // A byte of the form 10xxxxxx continues a character, so cutting here would land inside a wide
    // white space character and leave half of it.
    if (n < line.size() && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) return {};
    return line.substr(n);
  };
  std::string out;
  if (style == '|') {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += '\n';
      out += cut(lines[i]);
    }
  } else {
    // Folds lines into paragraphs: a line end becomes a space and a blank line a line break. The
    // lines a, b, blank, c give "a b\nc"; no space goes in after a line break.
    for (auto raw : lines) {
      auto line = cut(raw);
      if (is_blank(line)) {
        out += '\n';
        continue;
      }
      if (!out.empty() && !out.ends_with('\n')) out += ' ';
      out += line;
    }
  }
  return Value{std::string(trim(out))};
}

// Folds like a `>` block, but cuts a comment from every line first, so a line that is all comment
// counts as blank. "Lays out" followed by "  a deck # draft", a blank line and "  fast" gives
// "Lays out a deck\nfast". Line breaks at either end go with the last trim.
Value read_plain(std::string_view v, const std::vector<std::string_view>& more) {
  std::string out;
  auto add = [&](std::string_view piece) {
    auto t = trim(cut_comment(piece));
    if (t.empty()) {
      out += '\n';
      return;
    }
    if (!out.empty() && !out.ends_with('\n')) out += ' ';
    out += t;
  };
  add(v);
  for (auto line : more) add(line);
  return std::string(trim(out));
}

Result<Value> read_value(const Entry& entry) {
  auto v = trim(entry.value);
  // Must come before the switch, which reads v[0].
  if (v.empty()) return read_under_empty(entry.more);
  switch (v[0]) {
    case '"':
    case '\'':
      return read_quoted_value(v, entry.more);
    case '[':
      return read_flow_list(v, entry.more);
    case '{':
      return Value{Other{}};
    case '|':
    case '>':
      return read_block_text(v, entry.more);
    default:
      return read_plain(v, entry.more);
  }
}

Result<std::vector<Entry>> read_entries(const std::vector<std::string_view>& lines) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto line = lines[i];
    // Counted as in the file: lines[0] is its second line, after the opening `---`.
    const std::size_t number = i + 2;
    bool blank = is_blank(line);
    bool indented = !blank && (line[0] == ' ' || line[0] == '\t');
    if (blank || indented) {
      // Continuation lines are collected unread, since how to read them depends on the value's
      // first character. Blank lines are kept too, as they separate paragraphs; before the first
      // key they are skipped.
      if (!entries.empty())
        entries.back().more.push_back(line);
      else if (indented)
        return fail(says::indented(number));
      continue;
    }
    // A comment at the start of a line doesn't end the entry above it: indented lines after it
    // still belong to that entry. Indented comments never get here and are left to the reader of
    // the value.
    if (line[0] == '#') continue;
    std::string_view key, value;
    // The first ": " divides the line, so a value may hold more of them: "description: Use: x" has
    // the value "Use: x". A colon with no space after it counts only at the end of the line.
    if (auto at = line.find(": "); at != std::string_view::npos) {
      key = line.substr(0, at);
      value = line.substr(at + 2);
    } else if (line.ends_with(':')) {
      key = line.substr(0, line.size() - 1);
    } else {
      return fail(says::no_key(number, line));
    }
    // With its quotes removed, `"name"` is the same key as `name`, and giving both is found as a
    // repeat.
    key = trim(key);
    while (!key.empty() && is_quote(key.front())) key.remove_prefix(1);
    while (!key.empty() && is_quote(key.back())) key.remove_suffix(1);
    // Also refuses a list item that isn't indented, as in "- a: b", whose key would be "- a".
    if (key.empty() || core::has_white_space(key)) return fail(says::no_key(number, line));
    entries.push_back(Entry{std::string(key), value, {}});
  }
  return entries;
}

// An empty optional stands both for a key that isn't there and for one whose value is blank.
struct Known {
  std::optional<std::string> name, description, license, compatibility;
};

Result<Known> read_known(const std::vector<Entry>& entries) {
  // A file may hold many keys: repeats are found through a set, not by pairs.
  std::unordered_set<std::string_view> seen;
  std::vector<std::pair<std::string_view, Value>> values;
  for (const auto& entry : entries) {
    if (!seen.insert(entry.key).second) return fail(says::twice(entry.key));
    // Values of unknown keys are parsed too, so quotes left open under any key refuse the file;
    // what they hold is otherwise dropped.
    auto value = read_value(entry);
    if (!value) return fail(says::bad_value(entry.key, value.error().message));
    values.emplace_back(entry.key, std::move(*value));
  }
  auto text_of = [&](std::string_view key) -> Result<std::optional<std::string>> {
    for (const auto& [k, value] : values) {
      if (k != key) continue;
      auto text = std::get_if<std::string>(&value);
      if (!text) return fail(says::not_text(key));
      // White space inside quotes survives the parsing and is taken off here, so a name given as
      // `" x "` is x.
      auto t = trim(*text);
      if (t.empty()) return std::optional<std::string>();
      return std::optional<std::string>(std::string(t));
    }
    return std::optional<std::string>();
  };
  Known known;
  QV_TRY(known.name, text_of("name"));
  QV_TRY(known.description, text_of("description"));
  QV_TRY(known.license, text_of("license"));
  QV_TRY(known.compatibility, text_of("compatibility"));
  return known;
}

// Need not look for an empty name, since text_of has turned that into no name at all.
Result<void> check_name(const std::optional<std::string>& name) {
  if (!name) return fail(says::part("give the skill a name"));
  if (core::count_chars(*name) > max_name)
    return fail(says::part("a skill's name is at most " + std::to_string(max_name) + " characters"));
  // Goes by bytes, which is enough: the bytes of characters beyond ASCII match none of the three
  // ranges and are refused.
  for (char c : *name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return fail(says::part(
          "a skill's name is lower-case letters, digits and hyphens, like pdf-processing: \"" + *name + "\" is not"));
  if (name->starts_with('-') || name->ends_with('-'))
    return fail(says::part("a skill's name doesn't start or end with a hyphen"));
  if (name->find("--") != std::string::npos) return fail(says::part("a skill's name has no two hyphens in a row"));
  return {};
}

// A missing text passes, as the license and compatibility may be left out; read therefore asks for
// the description separately.
Result<void> check_length(const std::optional<std::string>& text, std::string_view what, std::size_t limit) {
  if (text && core::count_chars(*text) > limit) return fail(says::too_long(what, limit));
  return {};
}

// A text between double quotes that read gives back unchanged.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      // A line break must not be written as it is: the rest of the text would start a new line
      // without indentation and be read as a key.
      case '\n': out += "\\n"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace

Result<SkillMd> read(std::string_view input) {
  // A byte order mark would otherwise stand before the dashes and hide the opening line.
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  std::string text;
  text.reserve(input.size());
  // A line ends at LF, and the CRs right before it belong to that end however many there are: CR CR
  // LF is what a second conversion of CR LF leaves, and reading it as CR LF would change the body on
  // every save.
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] != '\r') {
      text += input[i];
      continue;
    }
    auto end = std::min(input.find_first_not_of('\r', i), input.size());
    // CRs with no LF after them aren't a line end and are kept. In "a\r\r\nb" end is 3, the place
    // of the LF, so both CRs are dropped and the next round copies the LF.
    if (end == input.size() || input[end] != '\n') text.append(input.substr(i, end - i));
    // The loop adds one, so it goes on at end itself.
    i = end - 1;
  }
  std::string_view all = text;
  auto first_end = all.find('\n');
  // White space after the dashes is allowed, before them not. Without any LF the whole text is
  // this first line.
  if (trim_end(all.substr(0, first_end)) != "---") return fail(says::no_opening);
  if (first_end == std::string_view::npos) return fail(says::no_closing);
  std::vector<std::string_view> lines;
  std::string_view rest = all.substr(first_end + 1);
  std::optional<std::string_view> body;
  for (;;) {
    auto end = rest.find('\n');
    auto line = rest.substr(0, end);
    // The first such line closes the frontmatter, and later ones belong to the body. An indented
    // `---` inside a block value doesn't match, since only the end is trimmed.
    if (trim_end(line) == "---") {
      body = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      break;
    }
    lines.push_back(line);
    // The last line was no closing one, so body stays unset and the check below refuses the file.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (!body) return fail(says::no_closing);
  while (body->starts_with('\n')) body->remove_prefix(1);

  QV_TRY(auto entries, read_entries(lines));
  QV_TRY(auto known, read_known(entries));
  QV_CHECK(check_name(known.name));
  if (!known.description) return fail(says::part("describe what the skill does and when to use it"));
  QV_CHECK(check_length(known.description, "description", max_description));
  QV_CHECK(check_length(known.license, "license", max_license));
  QV_CHECK(check_length(known.compatibility, "compatibility note", max_compatibility));
  // The body is copied because it points into text, which ends with this function. Taking the
  // name's value relies on check_name having refused a missing one.
  return SkillMd{core::skills::Frontmatter{std::move(*known.name), std::move(*known.description),
                                           std::move(known.license), std::move(known.compatibility)},
                 std::string(*body)};
}

// Expects values that would pass the checks in read, as it makes none itself. The name goes out
// without quotes, which the characters check_name allows never need. A body comes back the same
// when read again: "Use it.\n" is written after a blank line, and read drops that line.
std::string render(const SkillMd& md) {
  const auto& f = md.frontmatter;
  std::string out = "---\n";
  out += "name: " + std::string(trim(f.name)) + "\n";
  out += "description: " + quote(trim(f.description)) + "\n";
  if (f.license) out += "license: " + quote(*f.license) + "\n";
  if (f.compatibility) out += "compatibility: " + quote(*f.compatibility) + "\n";
  out += "---\n";
  auto body = trim(md.body);
  if (!body.empty()) out += "\n" + std::string(body) + "\n";
  return out;
}

}  // namespace quorvel::skills::frontmatter
