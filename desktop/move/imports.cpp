/*
 * Turns each step of an import into one request under /imports, and the answers that are used back
 * into typed values. Their text goes through LenientReader, which parses it strictly and hands the
 * JSON to read_import, read_landing or read_missing; a value of the wrong shape gives none as a
 * whole, not a partly filled struct. The id that start_import gives back is what the later calls
 * put in their paths. Nothing is kept between calls, so their order is up to the caller.
 */
#include "move/imports.hpp"

#include "transport/api.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::imports {

using quorvel::core::fail;
using quorvel::core::Result;
using Json = nlohmann::ordered_json;

namespace {

// The members of a record, from an object by name or from an array by position; none when one is
// missing.
std::optional<std::vector<const Json*>> members(const Json& value, std::initializer_list<const char*> names) {
  // The pointers lead into value, so they are good only while the caller keeps it alive and
  // unchanged.
  std::vector<const Json*> out;
  if (value.is_object()) {
    for (const char* name : names) {
      auto found = value.find(name);
      if (found == value.end()) return std::nullopt;
      out.push_back(&*found);
    }
    return out;
  }
  // A longer array passes and its extra values are ignored: for three names, four values read as
  // the first three, while two values give none.
  if (value.is_array() && value.size() >= names.size()) {
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back(&value[i]);
    return out;
  }
  return std::nullopt;
}

// One item that is not a string voids the whole list; an empty array gives an empty list, which is
// not the same as none.
std::optional<std::vector<std::string>> texts(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<Progress> read_progress(const Json& value) {
  auto m = members(value, {"name", "last", "sent"});
  if (!m || !(*m)[0]->is_string() || !(*m)[1]->is_string() || !(*m)[2]->is_number_integer()) return std::nullopt;
  auto kind = table_kind_named((*m)[0]->get_ref<const std::string&>());
  if (!kind) return std::nullopt;
  // The parser keeps non-negative integers as unsigned, and one above INT64_MAX would turn
  // negative in the cast below: 9223372036854775808 would become -9223372036854775808.
  if ((*m)[2]->is_number_unsigned() && (*m)[2]->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
  return Progress{*kind, (*m)[1]->get<std::string>(), (*m)[2]->get<std::int64_t>()};
}

std::string import_path(const std::string& import, std::string_view rest) {
  return "/imports/" + remote::encode(import) + std::string(rest);
}

// The rows the server still lacks, as check_rows reads them.
struct Missing {
  // A type of its own, so that it can have its own Reader below and be asked for as post<Missing>.
  std::vector<std::string> ids;
};

}  // namespace

std::optional<Import> read_import(const Json& value) {
  auto m = members(value, {"id", "tables"});
  if (!m || !(*m)[0]->is_string() || !(*m)[1]->is_array()) return std::nullopt;
  Import out{(*m)[0]->get<std::string>(), {}};
  for (const auto& entry : *(*m)[1]) {
    // A single entry that does not read, such as one with a table name unknown to
    // table_kind_named, makes the whole import unreadable.
    auto progress = read_progress(entry);
    if (!progress) return std::nullopt;
    out.tables.push_back(std::move(*progress));
  }
  return out;
}

std::optional<Landing> read_landing(const Json& value) {
  auto m = members(value, {"merged", "skipped"});
  // A negative count is refused here, because the parser keeps -1 as a signed number.
  if (!m || !(*m)[0]->is_number_unsigned() || !(*m)[1]->is_array()) return std::nullopt;
  Landing out{(*m)[0]->get<std::uint64_t>(), {}};
  for (const auto& entry : *(*m)[1]) {
    auto s = members(entry, {"id", "reason"});
    if (!s || !(*s)[0]->is_string() || !(*s)[1]->is_string()) return std::nullopt;
    out.skipped.push_back(Skipped{(*s)[0]->get<std::string>(), (*s)[1]->get<std::string>()});
  }
  return out;
}

// By position the list sits inside an outer array: [["a","b"]] reads as two ids, while ["a","b"]
// gives none because its first value is a string.
std::optional<std::vector<std::string>> read_missing(const Json& value) {
  auto m = members(value, {"missing"});
  if (!m) return std::nullopt;
  return texts(*(*m)[0]);
}

// An unset option is sent as an explicit null, so the keys are the same for every member; a daily
// limit set to 0 goes as 0, not null.
Json settings_body(const LocalSettings& s) {
  auto text_or_null = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); };
  Json out;
  out["runBudgetCents"] = s.run_budget;
  out["collectComments"] = s.collect_comments;
  out["autoRunSince"] = s.auto_run_since ? Json(*s.auto_run_since) : Json(nullptr);
  out["importance"] = Json{{"high", text_or_null(s.importance_high)},
                           {"medium", text_or_null(s.importance_medium)},
                           {"low", text_or_null(s.importance_low)}};
  out["instructions"] = text_or_null(s.instructions);
  out["model"] = s.model;
  out["effort"] = s.effort;
  out["dailyLimit"] = s.daily_limit ? Json(*s.daily_limit) : Json(nullptr);
  out["autoReact"] = s.auto_react;
  out["autoRepost"] = s.auto_repost;
  out["scheduling"] = s.scheduling;
  out["advanced"] = s.advanced;
  out["zezarirPlatform"] = text_or_null(s.zezarir_platform);
  out["apifyToken"] = text_or_null(s.apify_token);
  out["zezarirKey"] = text_or_null(s.zezarir_key);
  return out;
}

}  // namespace quorvel::imports

namespace quorvel::cloud {

// The import's answers are read as the server sends them: strictly as JSON, then leniently by
// member names or by position.
template <class T, std::optional<T> (*ReadValue)(const nlohmann::ordered_json&)>
struct LenientReader {
  static std::optional<T> read(std::string_view text) {
    auto json = read_json_strictly(text);
    if (!json) return std::nullopt;
    return ReadValue(*json);
  }
};

namespace {
// Wraps the bare list in Missing, because LenientReader needs a function that returns the very
// type it reads.
std::optional<imports::Missing> read_missing_ids(const nlohmann::ordered_json& value) {
  auto ids = imports::read_missing(value);
  if (!ids) return std::nullopt;
  return imports::Missing{std::move(*ids)};
}
}  // namespace

// These specialisations have to stand before the first use that would instantiate them, so the
// namespace is closed above and opened again for the calls below.
template <>
struct Reader<imports::Import> : LenientReader<imports::Import, &imports::read_import> {};
template <>
struct Reader<imports::Landing> : LenientReader<imports::Landing, &imports::read_landing> {};
template <>
struct Reader<imports::Missing> : LenientReader<imports::Missing, &read_missing_ids> {};

}  // namespace quorvel::cloud

namespace quorvel::imports {

Task<Import> start_import(const cloud::Scope& scope, const std::string& device) {
  return remote::post<Import>(scope, "/imports", Json{{"device", device}}, {.text = remote::BodyText::replaced});
}

Task<Landing> send_rows(const cloud::Scope& scope, const std::string& import, TableKind table, const std::string& last,
                        Json rows) {
  Json body;
  body["table"] = wire_name(table);
  body["last"] = last;
  // A batch can hold long Base64 texts, so the rows are moved into the body instead of copied.
  body["rows"] = std::move(rows);
  return remote::post<Landing>(scope, import_path(import, "/rows"), body,
                               {.limit = cloud::limits::import_rows, .shape_log = cloud::ShapeLog::quiet});
}

Task<void> send_settings(const cloud::Scope& scope, const std::string& import, const LocalSettings& settings) {
  Json body;
  try {
    // The trial dump throws if a setting holds invalid UTF-8, for instance a lone 0xFF byte in the
    // instructions. Doing it here turns the exception into a failure with a sentence before
    // anything is sent.
    body = settings_body(settings);
    (void)body.dump();
  } catch (const nlohmann::json::exception& e) {
    co_return fail("the settings can't be sent (" + std::string(e.what()) + ")");
  }
  // Any JSON answer will do, and so will an empty one: nothing of it is used.
  QV_CO_CHECK(co_await remote::put<remote::OrEmpty<Json>>(scope, import_path(import, "/settings"), body));
  co_return Result<void>{};
}

// Gives back those of the ids that the server reports as missing; an empty list means that it
// reports none.
Task<std::vector<std::string>> check_rows(const cloud::Scope& scope, const std::string& import, TableKind table,
                                          const std::vector<std::string>& ids) {
  Json body;
  body["table"] = wire_name(table);
  body["ids"] = ids;
  QV_CO_TRY(auto missing, co_await remote::post<Missing>(scope, import_path(import, "/check"), body));
  co_return std::move(missing.ids);
}

Task<void> finish_import(const cloud::Scope& scope, const std::string& import) {
  // As for the settings, nothing of the answer is used.
  QV_CO_CHECK(co_await remote::post<remote::OrEmpty<Json>>(scope, import_path(import, "/finish"), Json::object()));
  co_return Result<void>{};
}

}  // namespace quorvel::imports
