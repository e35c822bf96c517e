/*
 * Reads the local data in batches of keyed JSON records, from a database copy and from the
 * knowledge folder. The catalogue describes each table once, and that description drives both the
 * SQL and the conversion: LocalTables builds a query from it, read_rows steps through the result,
 * row_record puts one row together and read_value converts one column. The kind files has no table
 * and is answered from the folder listing in every method. Batches follow the order of the keys,
 * so a caller goes on by passing the last key it got. Damaged text is repaired and logged, whereas
 * a damaged key or an unexpected column type fails the whole batch.
 */
#include "move/local_tables.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>
#include <optional>

#include "core/base64.hpp"
#include "core/texts.hpp"
#include "knowledge/names.hpp"
#include "storage/db.hpp"
#include "storage/file_system.hpp"
#include "storage/logs.hpp"
#include "text/utf8.hpp"

namespace quorvel {

using quorvel::core::fail;
using quorvel::core::Result;
using Json = nlohmann::ordered_json;

namespace {

// How a column's value is taken.
enum class Read : std::uint8_t {
  // The kinds without a null form refuse NULL, and nothing is converted between types: an integer
  // stored in a text column fails the read.
  text,
  text_or_null,
  integer,
  integer_or_null,
  boolean,    // INTEGER, true exactly for 1
  money,      // REAL or INTEGER as a double; NULL or not finite: null
  json,       // embedded; text that does not parse: null
  json_list,  // as json, but NULL gives []
  // Text that has to be one of the column's words.
  word,
  word_or_null,
  blob,       // Base64
  link_page,  // no column: the saved page named by `file`
};

using Words = std::span<const std::string_view>;

// The vocabularies of the enumerated columns; the word read is the word sent.
constexpr std::string_view run_trigger[] = {"scheduled", "manual"};
// A word that the database starts to use has to be added to its list, or read_value refuses each
// row that holds it.
constexpr std::string_view run_status[] = {"running", "succeeded", "partial", "failed"};
constexpr std::string_view source[] = {"posts", "comments", "reactions"};
constexpr std::string_view scrape_status[] = {"running", "succeeded", "failed"};
constexpr std::string_view tier[] = {"fresh", "active", "quiet", "dormant"};
constexpr std::string_view activity_kind[] = {"post", "comment", "reaction"};
constexpr std::string_view importance[] = {"high", "medium", "low"};
constexpr std::string_view proposal_kind[] = {"comment", "reply"};
constexpr std::string_view proposal_status[] = {"writing", "written", "failed", "cancelled"};
constexpr std::string_view reaction[] = {"like", "celebrate", "support", "love", "insightful", "funny"};
constexpr std::string_view suggested_action[] = {"none", "repost", "comment"};
constexpr std::string_view part[] = {"reaction", "repost", "comment"};
constexpr std::string_view engagement_source[] = {"schedule", "extension", "claude", "manual"};
constexpr std::string_view schedule_status[] = {"scheduled", "sending", "done", "failed", "cancelled"};
constexpr std::string_view role[] = {"user", "claude", "error", "tool", "compaction"};
constexpr std::string_view tool_status[] = {"running", "done", "failed"};

struct Column {
  std::string_view name;  // the column; the record's key is its lowerCamelCase form
  Read read;
  // Looked at only for word and word_or_null; left empty with one of those, it would refuse every
  // text.
  Words words{};
};

// The name and the key go into the SQL as they stand, not as bound values, so they have to be
// constants of the catalogue. The key may be an expression instead of a column, as for
// activity_tags, and has to give a text that is unique in its table.
struct Table {
  std::string_view name;
  std::string_view key;
  std::size_t batch;
  std::vector<Column> columns;  // in the record's order
};

// In these helpers a trailing n marks the form that lets NULL through. Money has no such form
// because it takes NULL as null anyway, while a boolean refuses NULL.
Column t(std::string_view n) { return {n, Read::text}; }
Column tn(std::string_view n) { return {n, Read::text_or_null}; }
Column i(std::string_view n) { return {n, Read::integer}; }
Column in(std::string_view n) { return {n, Read::integer_or_null}; }
Column b(std::string_view n) { return {n, Read::boolean}; }
Column m(std::string_view n) { return {n, Read::money}; }
Column j(std::string_view n) { return {n, Read::json}; }
Column w(std::string_view n, Words words) { return {n, Read::word, words}; }
Column wn(std::string_view n, Words words) { return {n, Read::word_or_null, words}; }

// The entries have to stand in the order of TableKind, because table_of uses the kind's number as
// the index; two entries swapped would send one table's rows under the other's name. The list is
// built on the first call and lives until the program ends, so references into it stay valid.
const std::vector<Table>& catalogue() {
  static const std::vector<Table> tables{
      {"leads", "id", 500,
       {t("id"), t("linkedin_url"), tn("name"), tn("picture_url"), tn("headline"), tn("location"), in("looked_up_at"),
        i("created_at"), in("removed_at")}},
      {"blocklist", "id", 500, {t("id"), t("linkedin_url"), i("created_at")}},
      {"tags", "id", 500,
       {t("id"), t("name"), t("description"), in("priority"), i("created_at"), i("updated_at")}},
      {"notes", "id", 500, {t("id"), t("lead_id"), t("text"), i("created_at")}},
      {"runs", "id", 500,
       {t("id"), w("trigger", run_trigger), tn("slot"), w("status", run_status), in("planned"), j("planned_tiers"),
        i("started_at"), in("finished_at")}},
      {"scrapes", "id", 500,
       {t("id"), t("run_id"), t("lead_id"), w("source", source), w("status", scrape_status), tn("apify_run_id"),
        in("found"), in("added"), tn("error"), m("cost_usd"), wn("tier", tier), i("started_at"), in("finished_at")}},
      {"usage", "id", 500,
       {t("id"), t("run_id"), w("source", source), i("leads"), i("active"), i("budget"), i("returned"), m("cost_usd"),
        i("created_at")}},
      {"researches", "id", 500,
       {t("id"), t("profile_url"), b("details"), i("posts"), i("comments"), i("returned"), m("cost_usd"),
        i("created_at")}},
      {"activities", "id", 100,
       {t("id"),
        t("lead_id"),
        t("scrape_id"),
        w("kind", activity_kind),
        t("external_id"),
        t("url"),
        tn("text"),
        in("occurred_at"),
        tn("target_url"),
        tn("target_text"),
        tn("target_author"),
        tn("target_author_picture"),
        tn("target_author_url"),
        j("raw"),
        tn("share_id"),
        tn("thread_id"),
        in("counted_at"),
        in("reaction_count"),
        in("comment_count"),
        in("share_count"),
        in("like_count"),
        in("celebrate_count"),
        in("support_count"),
        in("love_count"),
        in("insightful_count"),
        in("funny_count"),
        tn("summary"),
        wn("importance", importance),
        in("settled_at"),
        in("snoozed_until"),
        i("created_at")}},
      {"activity_tags", "activity_id || ':' || tag_id", 500, {t("activity_id"), t("tag_id")}},
      {"proposals", "id", 500,
       {t("id"), t("activity_id"), w("kind", proposal_kind), w("status", proposal_status), tn("error"),
        wn("suggested_reaction", reaction), wn("suggested_action", suggested_action), tn("suggestion_reason"),
        i("created_at"), i("updated_at")}},
      {"choices", "id", 500, {t("id"), t("proposal_id"), i("position"), t("text"), t("reason"), b("pick")}},
      {"transcripts", "proposal_id", 100, {t("proposal_id"), j("body"), i("created_at")}},
      {"engagements", "id", 500,
       {t("id"), t("activity_id"), w("part", part), wn("reaction", reaction), tn("text"), tn("linkedin_urn"),
        w("source", engagement_source), i("made_at"), in("undone_at"), i("created_at")}},
      {"schedules", "id", 500,
       {t("id"), t("proposal_id"), w("part", part), wn("reaction", reaction), tn("text"), i("due_at"),
        w("status", schedule_status), tn("engagement_id"), tn("error"), i("created_at"), i("updated_at")}},
      {"responses", "id", 500,
       {t("id"), t("engagement_id"), t("part"), wn("reaction", reaction), tn("text"), tn("linkedin_urn"), t("by_name"),
        tn("by_url"), i("made_at"), i("created_at")}},
      {"profile_views", "id", 500,
       {t("id"), t("lead_id"), i("viewed_at"), i("precision"), tn("headline"), i("created_at")}},
      {"refs", "id", 500,
       {t("id"), t("urn"), t("url"), tn("author_name"), tn("author_url"), tn("author_picture_url"),
        tn("author_headline"), tn("context"), tn("text"), {"media", Read::json_list}, in("reactions"), in("comments"),
        in("reposts"), in("posted_at"), in("precision"), t("page_url"), tn("note"), i("created_at"), i("updated_at")}},
      {"chats", "id", 500, {t("id"), tn("title"), tn("session_id"), i("created_at"), i("updated_at")}},
      {"messages", "id", 500,
       {t("id"), t("chat_id"), w("role", role), t("text"), j("tool_input"), wn("tool_status", tool_status),
        tn("tool_output"), tn("proposal_id"), tn("page_title"), tn("page_url"), i("created_at")}},
      {"message_images", "id", 100,
       {t("id"), t("message_id"), i("position"), t("media_type"), {"data", Read::blob}}},
      {"links", "id", 5,
       {t("id"), t("url"), tn("title"), t("file"), i("fetched_at"), i("created_at"), {"data", Read::link_page}}},
  };
  return tables;
}

// Not for files: the catalogue has 22 entries, 0 to 21, and files is number 22, one past the end
// of an unchecked index. Callers deal with files first.
const Table& table_of(TableKind kind) { return catalogue()[static_cast<std::size_t>(kind)]; }

std::string_view class_name(db::Type type) {
  switch (type) {
    case db::Type::integer: return "Integer";
    case db::Type::real: return "Real";
    case db::Type::text: return "Text";
    case db::Type::blob: return "Blob";
    case db::Type::null: break;
  }
  return "Null";
}

// The index counts from 0 in the query's result, where the key comes first. A key that is a blob
// gives "Invalid column type Blob at index: 0, name: key" from read_rows.
quorvel::core::Error invalid_type(db::Type type, int index, std::string_view name) {
  return quorvel::core::Error{"Invalid column type " + std::string(class_name(type)) +
                             " at index: " + std::to_string(index) + ", name: " + std::string(name)};
}

// The strict reading, for keys: it fails at the first invalid byte and names its place, so "ab"
// followed by 0xFF fails with index 2.
Result<std::string> utf8_text(const db::Statement& stmt, int index) {
  std::string text = stmt.text(index);
  for (std::size_t at = 0; at < text.size();) {
    auto d = utf8::decode(text, at);
    if (!d.valid) return fail("invalid utf-8 sequence from index " + std::to_string(at));
    at += d.length;
  }
  return text;
}

// A value's text with each invalid sequence replaced by U+FFFD, noted in replaced: one damaged row
// must not stop the move, and the safety copy keeps the bytes as they were.
std::string lossy_text(const db::Statement& stmt, int index, bool& replaced) {
  // The flag is only ever set here, not cleared, so the caller has to start it at false.
  std::string text = stmt.text(index);
  if (utf8::is_valid(text)) return text;
  replaced = true;
  return utf8::lossy(text);
}

// Columns are found by name because SELECT * returns them in the order of the table's definition,
// which need not be the catalogue's. Case is ignored and the first match wins. The casts are
// needed because std::tolower is undefined for a negative char.
std::optional<int> find_column(const db::Statement& stmt, std::string_view name) {
  const int n = stmt.columns();
  for (int c = 0; c < n; ++c) {
    std::string_view have = stmt.name(c);
    if (have.size() == name.size() &&
        std::equal(have.begin(), have.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return c;
  }
  return std::nullopt;
}

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  auto bytes = file_system::read_file(path);
  if (!bytes) return fail(file_system::error_text(path, bytes.error()));
  return std::move(bytes).value();
}

// The saved page of a link, or null when it can't be had; nothing outside the links folder is read.
Json link_page(const std::filesystem::path& knowledge, const std::string& file) {
  if (!knowledge::plain_file_name(file)) return nullptr;
  auto bytes = read_whole_file(knowledge / "links" / file);
  // A page that can't be read costs only the page: the link's row still goes, with null as its
  // data. In read_files an unreadable file fails the batch instead.
  if (!bytes) return nullptr;
  return core::base64::encode(*bytes);
}

// Gives the JSON value of one column, or fails when the stored type does not fit the column's
// Read. The file argument matters only for link_page and has to be read from the same row
// beforehand.
Result<Json> read_value(const db::Statement& stmt, const Column& column, const std::filesystem::path& knowledge,
                        const std::optional<std::string>& file, bool& replaced) {
  // Answered before the lookup by name, which would fail because the table has no such column.
  if (column.read == Read::link_page) return file ? link_page(knowledge, *file) : Json(nullptr);
  auto index = find_column(stmt, column.name);
  if (!index) return fail("Invalid column name: " + std::string(column.name));
  const db::Type type = stmt.type(*index);
  auto refuse = [&]() { return fail(invalid_type(type, *index, column.name)); };
  switch (column.read) {
    case Read::text_or_null:
      if (type == db::Type::null) return Json(nullptr);
      // NULL has been answered, so from here the strict rule of the next case holds; the other two
      // fallthroughs work the same way.
      [[fallthrough]];
    case Read::text: {
      if (type != db::Type::text) return refuse();
      return Json(lossy_text(stmt, *index, replaced));
    }
    case Read::integer_or_null:
      if (type == db::Type::null) return Json(nullptr);
      [[fallthrough]];
    case Read::integer:
      if (type != db::Type::integer) return refuse();
      return Json(stmt.integer(*index));
    case Read::boolean:
      if (type != db::Type::integer) return refuse();
      // Any integer other than 1 is false, so 0 and 2 both give false.
      return Json(stmt.integer(*index) == 1);
    case Read::money: {
      if (type == db::Type::null) return Json(nullptr);
      if (type != db::Type::real && type != db::Type::integer) return refuse();
      // A whole amount may be stored as an integer, so both types are taken: 2 and 2.0 give the
      // same double.
      double value = type == db::Type::integer ? static_cast<double>(stmt.integer(*index)) : stmt.real(*index);
      // JSON has no way to write an infinity.
      if (!std::isfinite(value)) return Json(nullptr);
      return Json(value);
    }
    case Read::json:
    case Read::json_list: {
      if (type == db::Type::null) return column.read == Read::json_list ? Json::array() : Json(nullptr);
      if (type != db::Type::text) return refuse();
      // With exceptions switched off, the parser marks bad text as discarded instead of throwing.
      // For a json_list, NULL gives [] but the text "[" gives null.
      auto parsed = Json::parse(lossy_text(stmt, *index, replaced), nullptr, false);
      if (parsed.is_discarded()) return Json(nullptr);
      return parsed;
    }
    case Read::word_or_null:
      if (type == db::Type::null) return Json(nullptr);
      [[fallthrough]];
    case Read::word: {
      if (type != db::Type::text) return refuse();
      // No repair is needed here: text with invalid bytes can't equal a word of the list and is
      // refused just below.
      auto text = stmt.text(*index);
      // An unknown word is refused with the same sentence as a wrong type, so it is reported as
      // "Invalid column type Text" although the type was right.
      if (std::find(column.words.begin(), column.words.end(), text) == column.words.end()) return refuse();
      return Json(std::move(text));
    }
    case Read::blob: {
      if (type != db::Type::blob) return refuse();
      return Json(core::base64::encode(stmt.blob(*index)));
    }
    // Answered at the top; the case stands here so that the switch names every Read.
    case Read::link_page: break;
  }
  return Json(nullptr);
}

// The row's record; replaced gets the columns whose text went with U+FFFD, in the record's order.
Result<Json> row_record(const Table& table, const db::Statement& stmt, const std::filesystem::path& knowledge,
                        std::vector<std::string_view>& replaced) {
  // The values are kept by catalogue position, so the order of reading can differ from the order
  // of the record.
  std::vector<Json> values(table.columns.size());
  std::vector<bool> lossy(table.columns.size());
  std::vector<std::size_t> order(table.columns.size());
  for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
  std::optional<std::string> file;
  // The numbers are positions in the links entry: 3 is file and 6 is data, so file is known when
  // the page is read. A column added to or moved within that entry needs this list changed too; a
  // position left out would go as null.
  if (table.name == "links") order = {3, 0, 1, 2, 6, 4, 5};  // file first: the page is read after the title
  for (auto c : order) {
    bool replaced_here = false;
    QV_TRY(auto value, read_value(stmt, table.columns[c], knowledge, file, replaced_here));
    lossy[c] = replaced_here;
    // The column file is read as text, so its value is a string here and the get can't throw.
    if (table.name == "links" && table.columns[c].name == "file") file = value.get<std::string>();
    values[c] = std::move(value);
  }
  Json record = Json::object();
  for (std::size_t c = 0; c < values.size(); ++c) {
    // An ordered_json keeps keys as they were inserted, so the record follows the catalogue;
    // linkedin_url becomes linkedinUrl.
    record[core::camel_case(table.columns[c].name)] = std::move(values[c]);
    if (lossy[c]) replaced.push_back(table.columns[c].name);
  }
  return record;
}

// The statement has to select the key as its first column. The first row that fails ends the read,
// and the rows gathered before it are not returned.
Result<std::vector<Row>> read_rows(db::Statement& stmt, const Table& table, const std::filesystem::path& knowledge) {
  std::vector<Row> rows;
  for (;;) {
    QV_TRY(bool more, stmt.step());
    if (!more) break;
    if (stmt.type(0) != db::Type::text) return fail(invalid_type(stmt.type(0), 0, "key"));
    // The key stays strict: the server's progress and its check name rows by their exact keys.
    QV_TRY(auto key, utf8_text(stmt, 0));
    std::vector<std::string_view> replaced;
    QV_TRY(auto record, row_record(table, stmt, knowledge, replaced));
    // The entry names the table, the key and the columns, but does not repeat the text itself.
    if (!replaced.empty())
      logs::record(logs::Level::warn, "move-text-replaced",
                   "A row's text is not valid UTF-8; it is sent with U+FFFD in place of each invalid sequence",
                   Json{{"table", table.name}, {"key", key}, {"columns", replaced}});
    rows.push_back(Row{std::move(key), std::move(record)});
  }
  return rows;
}

// Writes the keys as one JSON array, so that a list of any length is bound as a single SQL
// parameter. Each key is quoted and escaped by the JSON library, and an empty list gives [], which
// matches no row.
std::string key_array(const std::vector<std::string>& keys) {
  std::string out = "[";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k) out += ",";
    // The replace handler keeps dump from throwing on a key that is not valid UTF-8.
    out += Json(keys[k]).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  return out + "]";
}

}  // namespace

Result<std::shared_ptr<db::Database>> open_copy(const std::string& path) {
  // A C interface takes the path only up to its first NUL byte and would open a different file.
  if (path.find('\0') != std::string::npos) return fail("the path holds a NUL byte");
  // Opened read-only, so reading for the move can't change the copy.
  QV_TRY(auto connection, db::Connection::open_read_only(path));
  return std::make_shared<db::Database>(std::move(connection));
}

// The files are answered first because table_of has no entry for them.
std::size_t rows_per_batch(TableKind kind) {
  if (kind == TableKind::files) return 5;
  return table_of(kind).batch;
}

std::string_view local_table(TableKind kind) { return kind == TableKind::files ? "" : table_of(kind).name; }

// The names are those of the database, not the record's camelCase keys. The data of links is left
// out because it comes from a saved page; the kind files gives an empty list.
std::vector<std::string> record_columns(TableKind kind) {
  std::vector<std::string> out;
  if (kind == TableKind::files) return out;
  for (const auto& c : table_of(kind).columns)
    if (c.read != Read::link_page) out.emplace_back(c.name);
  return out;
}

Result<std::uint64_t> LocalTables::count(TableKind kind) {
  if (kind == TableKind::files) {
    // Counts by the same listing that keys_after and rows_after use, so files skipped there are
    // not in the total either.
    QV_TRY(auto names, move::list_files(source_.knowledge));
    return static_cast<std::uint64_t>(names.size());
  }
  // Taken before the statement is made: locals go in reverse order, so the statement is gone
  // before c is.
  auto c = source_.copy->lock();
  QV_TRY(auto stmt, c->prepare("SELECT count(*) FROM " + std::string(table_of(kind).name)));
  QV_TRY(bool row, stmt.step());
  if (!row) return std::uint64_t{0};
  return static_cast<std::uint64_t>(std::max<std::int64_t>(stmt.integer(0), 0));
}

// Pages by key: only keys strictly greater than after, in ascending order, at most limit of them.
// With the keys a, b, c and a limit of 2, an empty after gives a and b, then b gives c, then c
// gives nothing. The strict comparison keeps the last key from coming twice.
Result<std::vector<std::string>> LocalTables::keys_after(TableKind kind, std::string_view after, std::size_t limit) {
  if (kind == TableKind::files) {
    QV_TRY(auto names, move::list_files(source_.knowledge));
    std::vector<std::string> out;
    for (auto& name : names) {
      if (out.size() >= limit) break;
      // The listing is sorted, so the first names that pass are also the smallest ones.
      if (name > after) out.push_back(std::move(name));
    }
    return out;
  }
  const auto& table = table_of(kind);
  const std::string key(table.key);
  auto c = source_.copy->lock();
  // The key needs no brackets even as an expression, because || binds tighter than > in SQLite:
  // activity_id || ':' || tag_id is joined first and then compared.
  QV_TRY(auto stmt, c->prepare("SELECT " + key + " FROM " + std::string(table.name) + " WHERE " + key + " > ?1 ORDER BY " +
                               key + " LIMIT ?2"));
  stmt.bind(1, after).bind(2, static_cast<std::int64_t>(limit));
  std::vector<std::string> keys;
  for (;;) {
    QV_TRY(bool more, stmt.step());
    if (!more) break;
    if (stmt.type(0) != db::Type::text) return fail(invalid_type(stmt.type(0), 0, key));
    QV_TRY(auto text, utf8_text(stmt, 0));
    keys.push_back(std::move(text));
  }
  return keys;
}

// Pages just as keys_after does, but gives whole records; the last row's key is the next after.
Result<std::vector<Row>> LocalTables::rows_after(TableKind kind, std::string_view after, std::size_t limit) {
  if (kind == TableKind::files) {
    QV_TRY(auto names, keys_after(kind, after, limit));
    return move::read_files(source_.knowledge, names);
  }
  const auto& table = table_of(kind);
  const std::string key(table.key);
  auto c = source_.copy->lock();
  // The key is selected first for read_rows, and the star brings the columns that read_value finds
  // by name.
  QV_TRY(auto stmt, c->prepare("SELECT " + key + " AS key, * FROM " + std::string(table.name) + " WHERE " + key +
                               " > ?1 ORDER BY " + key + " LIMIT ?2"));
  stmt.bind(1, after).bind(2, static_cast<std::int64_t>(limit));
  return read_rows(stmt, table, source_.knowledge);
}

// Gives the rows in key order, not in the order asked. A key without a row is left out silently
// and a repeated key gives its row once, so the answer can be shorter than the list. There is no
// limit here: the caller sets the size of the batch by the number of keys.
Result<std::vector<Row>> LocalTables::rows_with_keys(TableKind kind, const std::vector<std::string>& keys) {
  if (kind == TableKind::files) {
    QV_TRY(auto names, move::list_files(source_.knowledge));
    std::vector<std::string> wanted;
    for (auto& name : names)
      if (std::find(keys.begin(), keys.end(), name) != keys.end()) wanted.push_back(std::move(name));
    return move::read_files(source_.knowledge, wanted);
  }
  const auto& table = table_of(kind);
  const std::string key(table.key);
  auto c = source_.copy->lock();
  // SQLite's json_each turns the bound array back into one row per key for the IN test.
  QV_TRY(auto stmt, c->prepare("SELECT " + key + " AS key, * FROM " + std::string(table.name) + "\n             WHERE " +
                               key + " IN (SELECT value FROM json_each(?1)) ORDER BY " + key));
  stmt.bind(1, key_array(keys));
  return read_rows(stmt, table, source_.knowledge);
}

namespace move {

// Names the regular files directly in the "files" folder, sorted; subfolders are neither listed
// nor entered.
Result<std::vector<std::string>> list_files(const std::filesystem::path& knowledge) {
  const auto folder = knowledge / "files";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    // A folder that does not exist counts as empty, so a computer without knowledge files can
    // still move; any other error fails.
    if (errno == ENOENT) return std::vector<std::string>();
    return fail(folder.string() + ": " + std::strerror(errno));
  }
  std::vector<std::string> names;
  while (auto* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // An invalid name is skipped, not repaired: the name is the row's key, and a changed one would
    // no longer find the file.
    if (!knowledge::plain_file_name(name) || !utf8::is_valid(name)) continue;
    struct stat st {};
    // Symbolic links are skipped, not followed.
    if (::lstat((folder / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  // The order in which readdir gives names is unspecified, while keys_after needs them ascending
  // to page without gaps or repeats.
  std::sort(names.begin(), names.end());
  return names;
}

// Reads each named file whole into memory, so the number of names bounds what is held at once. A
// file that can't be read, for instance because it was removed after the listing, fails the batch.
Result<std::vector<Row>> read_files(const std::filesystem::path& knowledge, const std::vector<std::string>& names) {
  std::vector<Row> rows;
  for (const auto& name : names) {
    QV_TRY(auto bytes, read_whole_file(knowledge / "files" / name));
    Json record;
    record["name"] = name;
    // Base64 writes 4 characters for every 3 bytes, so 3 MB of content becomes about 4 MB of text.
    record["data"] = core::base64::encode(bytes);
    rows.push_back(Row{name, std::move(record)});
  }
  return rows;
}

}  // namespace move
}  // namespace quorvel
