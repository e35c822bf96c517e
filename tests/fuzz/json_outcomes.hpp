#pragma once
// What the strict reader makes of a text, a line for each way of reading it: the value it reads (as
// a digest of its kinds and contents) or the exact sentence it refuses with, for the whole text, the
// text moved down a line, its first half, nested no deeper than four, the text as a streamed list's
// item and as the list itself, and the text read as records. Include it in one file of a program:
// it defines the records it reads into.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/stream.hpp"
#include "core/publications.hpp"
#include "core/review.hpp"

namespace outcome_fixture {

namespace json = quorvel::core::json;

// A record of one-token fields, which the streamed reader reads straight from the text.
struct Row {
  std::string id;
  std::optional<std::string> note;
  std::uint32_t count = 0;
  std::int64_t at = 0;
  bool flag = false;
  double weight = 0;
  static constexpr auto describe() {
    return json::record<Row>("", json::field<&Row::id>("id").non_empty(), json::field<&Row::note>("note"),
                             json::field<&Row::count>("count").or_default(), json::field<&Row::at>("at").or_default(),
                             json::field<&Row::flag>("flag").or_default(),
                             json::field<&Row::weight>("weight").or_default());
  }
};
QV_JSON(Row);

struct Rows {
  std::vector<Row> rows;
  std::optional<json::Value> extra;
  static constexpr auto describe() {
    return json::record<Rows>("", json::field<&Rows::rows>("rows"), json::field<&Rows::extra>("extra"));
  }
};
QV_JSON(Rows);

QV_JSON_DEFINE(Row)
QV_JSON_DEFINE(Rows)

}  // namespace outcome_fixture

namespace quorvel::fuzz {

namespace fs = std::filesystem;
namespace json = quorvel::core::json;
using outcome_fixture::Rows;

inline std::string digest(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// A value's kinds and contents, numbers to the bit: two values differ here if they differ at all.
inline void describe(const json::Value& v, std::string& out) {
  char buf[40];
  switch (v.type()) {
    case json::Value::value_t::null: out += 'z'; break;
    case json::Value::value_t::boolean: out += v.get<bool>() ? 'T' : 'F'; break;
    case json::Value::value_t::number_integer: out += 'i' + std::to_string(v.get<std::int64_t>()); break;
    case json::Value::value_t::number_unsigned: out += 'u' + std::to_string(v.get<std::uint64_t>()); break;
    case json::Value::value_t::number_float:
      std::snprintf(buf, sizeof buf, "f%a", v.get<double>());
      out += buf;
      break;
    case json::Value::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      out += 's' + std::to_string(s.size()) + ':' + s;
      break;
    }
    case json::Value::value_t::array:
      out += '[';
      for (const auto& item : v) describe(item, out);
      out += ']';
      break;
    case json::Value::value_t::object:
      out += '{';
      for (const auto& [key, item] : v.items()) {
        out += std::to_string(key.size()) + ':' + key;
        describe(item, out);
      }
      out += '}';
      break;
    default: out += '?'; break;
  }
}

// A sentence on one line, its bytes outside printable ASCII written as \xNN.
inline std::string printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

template <class T, class Show>
inline std::string outcome(const core::Result<T>& read, Show show) {
  if (!read.ok()) return "! " + printable(read.error().message);
  return "= " + show(*read);
}

inline std::string of_value(const json::Value& v) {
  std::string out;
  describe(v, out);
  return digest(out);
}

template <class T>
std::string of_record(const T& record) {
  return digest(json::write_any_text(record));
}

// The outcomes of one input, a line each.
inline std::string outcomes_of(const std::string& name, const std::string& text) {
  std::string out;
  auto line = [&](std::string_view how, const std::string& what) {
    out += name;
    out += ' ';
    out += how;
    out += ' ';
    out += what;
    out += '\n';
  };
  line("whole", outcome(json::parse_strict(text), of_value));
  line("shifted", outcome(json::parse_strict("\n\t \n  " + text), of_value));
  if (text.size() > 1) line("half", outcome(json::parse_strict(text.substr(0, text.size() / 2)), of_value));
  line("deep4", outcome(json::parse_strict(text, 4), of_value));

  // As an item of a streamed list, and as the list itself.
  for (const bool as_list : {false, true}) {
    const std::string wrapped = as_list ? "{\"items\": " + text + "}" : "{\"items\": [" + text + "]}";
    std::string items;
    std::size_t farthest = 0;
    const json::Stream stream{"items", [&](json::Value&& item) { describe(item, items); },
                              [&](std::size_t offset) { farthest = std::max(farthest, offset); }};
    auto read = json::parse_strict(wrapped, json::deepest_nesting, &stream);
    line(as_list ? "streamed_list" : "streamed_item",
         outcome(read, [&](const json::Value& v) { return of_value(v) + ' ' + digest(items); }));
  }
  for (const bool as_list : {false, true}) {
    const std::string wrapped = as_list ? "{\"rows\": " + text + "}" : "{\"rows\": [" + text + "], \"extra\": 1}";
    line(as_list ? "rows_list" : "rows_item", outcome(json::read_streamed<&Rows::rows>(wrapped), of_record<Rows>));
  }

  // As records, read from the whole text.
  line("rows", outcome(json::read<Rows>(text), of_record<Rows>));
  line("publications", outcome(json::read_any<std::vector<core::publications::Publication>>(std::string_view(text)),
                               of_record<std::vector<core::publications::Publication>>));
  line("publication",
       outcome(json::read<core::publications::Publication>(text), of_record<core::publications::Publication>));
  line("card", outcome(json::read<core::review::ActivityCard>(text), of_record<core::review::ActivityCard>));
  return out;
}

inline std::string file_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every file under folder, by its path from there, in name order.
inline std::string outcomes_under(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string out;
  for (const auto& file : files) out += outcomes_of(fs::relative(file, folder).generic_string(), file_text(file));
  return out;
}

}  // namespace quorvel::fuzz
