/*
 * Reads, writes and describes JSON for declared types by walking constant tables rather than by
 * code per type. Reading goes from text through parse_strict to a Value and then, by way of Ops,
 * into the record and union readers; the first failure fills why and returns false, and out may by
 * then be partly filled. Writing walks the same tables either into a Value or straight into a
 * TextWriter, and the two walks must agree. Schemas share one SchemaContext, which gathers the
 * definitions that references point to, so schema_for takes them out last.
 */
#include "core/json/codec.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/json/words.hpp"
#include "core/texts.hpp"
#include "text/utf8.hpp"

namespace quorvel::core::json {

namespace reason {

std::string shortest(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  bool negative = !sci.empty() && sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  // from_chars accepts a minus but no plus, so the plus of e+05 is stepped over.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Laid out like Rust's float formatting in serde_json: plain for moderate magnitudes, else d.ddde±x.
  int length = static_cast<int>(digits.size());
  int kk = exponent + 1;  // 10^(kk-1) <= value < 10^kk
  std::string out = negative ? "-" : "";
  // Handled before the ranges of kk, as zero has no leading digit to place; the sign stays, so
  // negative zero gives -0.0.
  if (digits == "0") return out + "0.0";
  if (length <= kk && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - length), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else if (length == 1) {
    out += digits;
    out += 'e';
    out += std::to_string(kk - 1);
  } else {
    out += digits.substr(0, 1);
    out += '.';
    out += digits.substr(1);
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

namespace {

// One name gives "expected `a`", two give "expected `a` or `b`", three give "expected one of `a`,
// `b`, `c`"; with no names the caller's own phrase stands alone.
std::string one_of(const std::string_view* names, std::size_t count, std::string_view none) {
  if (count == 0) return std::string(none);
  auto tick = [](std::string_view n) { return "`" + std::string(n) + "`"; };
  if (count == 1) return "expected " + tick(names[0]);
  if (count == 2) return "expected " + tick(names[0]) + " or " + tick(names[1]);
  std::string out = "expected one of ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += tick(names[i]);
  }
  return out;
}

}  // namespace

// Scalars are shown with their value, arrays and objects only by kind, so a message does not grow
// with a container. Objects take the default branch.
std::string found(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Value::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Value::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Value::value_t::number_float: return "floating point `" + shortest(v.get<double>()) + "`";
    case Value::value_t::string: return "string " + core::quoted(v.get_ref<const std::string&>());
    case Value::value_t::array: return "sequence";
    case Value::value_t::binary: return "byte array";
    default: return "map";
  }
}

std::string invalid_type(const Value& value, std::string_view expected) {
  return "invalid type: " + found(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const Value& value, std::string_view expected) {
  return "invalid value: " + found(value) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

std::string duplicate_field(std::string_view name) { return "duplicate field `" + std::string(name) + "`"; }

std::string unknown_field(std::string_view key, const std::string_view* names, std::size_t count) {
  return "unknown field `" + std::string(key) + "`, " + one_of(names, count, "there are no fields");
}

std::string unknown_variant(std::string_view word, const std::string_view* words, std::size_t count) {
  return "unknown variant `" + std::string(word) + "`, " + one_of(words, count, "there are no variants");
}

std::string invalid_length(std::size_t given, std::string_view expected) {
  return "invalid length " + std::to_string(given) + ", expected " + std::string(expected);
}

std::string struct_with(std::string_view name, std::size_t fields) {
  return "struct " + std::string(name) + " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

}  // namespace reason

// Returns a reference to a named definition and builds that definition on first demand. Types are
// told apart by the address of their Ops, so each type needs a single Ops object, and two types
// with one def_name throw instead of sharing a definition.
Value SchemaContext::ref(const Ops& ops) {
  auto [it, fresh] = owners_.try_emplace(std::string(ops.def_name), &ops);
  if (!fresh && it->second != &ops)
    throw std::logic_error("two types share the schema name " + std::string(ops.def_name));
  if (fresh) {
    // Reserve the place first, so a definition refers to itself without recursing.
    detail::append(defs_, ops.def_name);
    Value body;
    ops.schema(*this, body);
    // Looked up again by name: building the body may have added other definitions and moved the
    // place reserved above.
    defs_[std::string(ops.def_name)] = std::move(body);
  }
  return Value{{"$ref", "#/$defs/" + std::string(ops.def_name)}};
}

namespace detail {

namespace {

// A value of any kind is the empty schema, in the object form that clients expect where a schema
// stands: some refuse the bare `true` that means the same. (`additionalProperties: true` is that
// keyword's own word, and stays.)
void any_as_object(Value& s) {
  if (s.is_boolean() && s.get<bool>()) {
    s = Value::object();
    return;
  }
  if (!s.is_object()) return;
  if (auto items = s.find("items"); items != s.end()) any_as_object(*items);
  if (auto choices = s.find("anyOf"); choices != s.end() && choices->is_array())
    for (auto& choice : *choices) any_as_object(choice);
}

// The schema of one field: its type's schema, then its description and default.
Value field_schema(SchemaContext& context, const FieldEntry& f, const Value& fresh) {
  Value s = f.type(context, false);
  any_as_object(s);
  if (f.nonempty) s["minLength"] = 1;
  bool has_default = f.sort == Sort::defaulted;
  if (!f.description.empty()) s["description"] = f.description;
  if (has_default) {
    // A member the writer leaves out when it holds nothing is written alone as null.
    auto found = fresh.find(f.name);
    s["default"] = found == fresh.end() ? Value(nullptr) : *found;
  }
  return s;
}

}  // namespace

void record_members(SchemaContext& context, const RecordTable& record, Value& properties, Value& required,
                    Value& one_of) {
  Value fresh = Value::object();
  // Defaults are taken from a fresh record written out once, so the schema states what a fresh
  // record holds when the key is missing.
  if (record.fresh) record.fresh(fresh);
  for (const auto& f : record.fields) {
    if (f.taken_in) {
      // The taken-in record works out its own defaults but adds to the holder's lists, so its
      // members stand among the holder's in field order.
      record_members(context, *f.taken_in, properties, required, one_of);
    } else if (f.flattened) {
      one_of = union_alternatives(context, *f.flattened);
    } else {
      append(properties, f.name) = field_schema(context, f, fresh);
      if (f.sort == Sort::required) required.push_back(f.name);
    }
  }
}

Value record_schema(SchemaContext& context, const RecordTable& record, std::string_view tag, std::string_view word,
                    bool with_description, std::string_view description) {
  Value s = Value::object();
  s["type"] = "object";
  bool fieldless = record.fields.empty();
  // Members keep the order they are added in, so the place of this line decides where the keyword
  // appears: ahead of the properties here, after them for a record without fields.
  if (record.closed && !fieldless) s["additionalProperties"] = false;
  Value properties = Value::object();
  Value required = Value::array();
  Value one_of;
  if (!tag.empty()) required.push_back(tag);
  record_members(context, record, properties, required, one_of);
  if (!tag.empty()) append(properties, tag) = Value{{"type", "string"}, {"const", word}};
  s["properties"] = std::move(properties);
  if (!required.empty()) s["required"] = std::move(required);
  if (record.closed && fieldless) s["additionalProperties"] = false;
  // Still null unless record_members met a flattened union.
  if (!one_of.is_null()) s["oneOf"] = std::move(one_of);
  if (!with_description) return s;
  // A description given for the tagged kind wins over the one the record declares for itself.
  if (!description.empty())
    s["description"] = description;
  else if (!record.description.empty())
    s["description"] = record.description;
  return s;
}

Value union_alternatives(SchemaContext& context, const UnionTable& tagged) {
  Value list = Value::array();
  // Each kind becomes an object schema of its own, with the tag pinned to that kind's word, so the
  // tag decides which alternative matches.
  for (const auto& kind : tagged.kinds)
    list.push_back(record_schema(context, *kind.record, tagged.tag, kind.word, true, kind.description));
  return list;
}

Value union_schema(SchemaContext& context, const UnionTable& tagged) {
  Value s = Value::object();
  s["oneOf"] = union_alternatives(context, tagged);
  if (!tagged.description.empty()) s["description"] = tagged.description;
  return s;
}

// A nullable reference is wrapped in a choice between the reference and the null type; otherwise
// the bare reference is enough.
Value declared_schema(SchemaContext& context, const Ops& ops, bool nullable) {
  Value ref = context.ref(ops);
  if (!nullable) return ref;
  Value s = Value::object();
  s["anyOf"] = Value::array({std::move(ref), Value{{"type", "null"}}});
  return s;
}

Value enum_schema(std::string_view description, std::span<const WordEntry> words) {
  bool described = false;
  // One described word turns the whole list into constants; words without a description then carry
  // only their type and const.
  for (const auto& w : words) described = described || !w.description.empty();
  Value s = Value::object();
  if (described) {
    Value choices = Value::array();
    for (const auto& w : words) {
      Value c{{"type", "string"}, {"const", w.text}};
      if (!w.description.empty()) c["description"] = w.description;
      choices.push_back(std::move(c));
    }
    s["oneOf"] = std::move(choices);
  } else {
    s["type"] = "string";
    Value list = Value::array();
    for (const auto& w : words) list.push_back(w.text);
    s["enum"] = std::move(list);
  }
  if (!description.empty()) s["description"] = description;
  return s;
}

namespace {

void* field_member(const FieldEntry& f, void* record) { return f.at(record); }
// at only computes an address, so casting const away changes nothing, and the result is const
// again.
const void* field_member(const FieldEntry& f, const void* record) { return f.at(const_cast<void*>(record)); }

// True for a taken-in record and for a flattened union alike, as both share the sort.
bool has_flattened(const RecordTable& record) {
  return std::ranges::any_of(record.fields, [](const FieldEntry& f) { return f.sort == Sort::flattened; });
}

// Whether a key is one of this record's, its taken-in records' included.
bool claims(const RecordTable& record, std::string_view key) {
  // A flattened field's own name is not a key of the object, so it is passed over and its record
  // is searched instead. Unions are not searched: field_entry_of asserts that a closed record
  // carries none, and only closed records ask.
  for (const auto& f : record.fields)
    if (f.sort != Sort::flattened && f.name == key) return true;
  for (const auto& f : record.fields)
    if (f.taken_in && claims(*f.taken_in, key)) return true;
  return false;
}

bool read_field(const FieldEntry& f, const Value& in, void* record, std::string& why) {
  void* member = field_member(f, record);
  if (!f.member->read(in, member, why)) return false;
  // The check is set only for strings and optional strings, so nonempty belongs on those types
  // alone. An absent optional does not count as empty: null passes where "" fails.
  if (f.nonempty && f.member->empty(member)) return why = reason::invalid_length(0, "a non-empty string"), false;
  return true;
}

// Matches items to fields by position. Only a defaulted field may lack its item; an optional one
// may not, unlike in an object. With three required fields and two items, the third fails with
// "invalid length 2" and the expected count of 3. in must be an array, which read_record has
// checked.
bool read_record_array(const RecordTable& record, const Value& in, void* out, std::string& why) {
  const auto& items = in.get_ref<const Value::array_t&>();
  const std::size_t n = record.fields.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& f = record.fields[i];
    if (i >= items.size()) {
      if (f.sort == Sort::defaulted) continue;
      return why = reason::invalid_length(items.size(), reason::struct_with(record.name, n)), false;
    }
    if (!read_field(f, items[i], out, why)) return false;
  }
  // Counted last, so a wrong item is reported before a surplus one.
  if (items.size() > n) return why = reason::invalid_length(items.size(), "fewer elements in array"), false;
  return true;
}

// The fields a record has already read, on the stack for any record of ordinary size.
class Seen {
 public:
  explicit Seen(std::size_t n) {
    // make_unique clears its array, but few_ starts out undefined, so the n entries in use are
    // cleared by hand. 64 fields still fit on the stack; 65 go to the heap.
    if (n > few) {
      many_ = std::make_unique<bool[]>(n);
      at_ = many_.get();
    } else {
      std::fill_n(few_, n, false);
    }
  }
  // at_ may point into the object's own few_, so a copied pointer would still lead to the source
  // object.
  Seen(const Seen&) = delete;
  Seen& operator=(const Seen&) = delete;
  bool& operator[](std::size_t i) { return at_[i]; }

 private:
  static constexpr std::size_t few = 64;
  bool few_[few];
  std::unique_ptr<bool[]> many_;
  bool* at_ = few_;
};

}  // namespace

bool read_record(const RecordTable& record, const Value& in, void* out, std::string& why, std::string_view skip) {
  if (in.is_object()) return read_record_object(record, in, out, why, skip);
  // Positions cannot say where a flattened field's members lie, so an array is accepted only for a
  // record without such fields.
  if (in.is_array() && !has_flattened(record)) return read_record_array(record, in, out, why);
  why = reason::invalid_type(in, "struct " + std::string(record.name));
  return false;
}

// Works in two passes. The first takes the object's members as they come, reads those the table
// names and marks them in seen. The second follows the table: it lets flattened fields read from
// the same object and settles the fields not seen. A wrong value is therefore reported before a
// missing field, even when the missing one is declared earlier.
bool read_record_object(const RecordTable& record, const Value& in, void* out, std::string& why,
                        std::string_view skip, bool taken_in) {
  const auto& fields = record.fields;
  const std::size_t n = fields.size();
  Seen seen(n);
  // A view of the key inside in, which outlives this call.
  std::optional<std::string_view> stranger;
  for (const auto& [key, value] : in.get_ref<const Value::object_t&>()) {
    std::size_t i = 0;
    while (i < n && (fields[i].sort == Sort::flattened || fields[i].name != key)) ++i;
    if (i == n) {
      // An open record ignores unknown keys, a taken-in one leaves them to its holder, and skip is
      // the tag its union has already read.
      if (!record.refuses_unknown || taken_in || key == skip) continue;
      if (!has_flattened(record)) {
        std::vector<std::string_view> names;
        for (const auto& f : fields)
          if (f.sort != Sort::flattened) names.push_back(f.name);
        return why = reason::unknown_field(key, names.data(), names.size()), false;
      }
      // The key may belong to a taken-in record, so claims is asked before it counts as unknown.
      // Only the first stranger is kept.
      if (!stranger && !claims(record, key)) stranger = key;
      continue;
    }
    if (!read_field(fields[i], value, out, why)) return false;
    seen[i] = true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto& f = fields[i];
    if (f.taken_in) {
      // Reads from the holder's whole object, with taken_in set so that the holder's other keys
      // are not refused.
      if (!read_record_object(*f.taken_in, in, field_member(f, out), why, {}, true)) return false;
    } else if (f.flattened) {
      if (!read_union_object(*f.flattened, in, field_member(f, out), why)) return false;
    } else if (!seen[i]) {
      if (f.sort == Sort::required) return why = reason::missing_field(f.name), false;
      // An optional is reset, whatever out held before. A defaulted field is not touched, so its
      // default is the value out came in with.
      if (f.sort == Sort::optional) f.member->reset(field_member(f, out));
    }
  }
  if (stranger) return why = "unknown field `" + std::string(*stranger) + "`", false;
  return true;
}

// Flattened members go into the same object as their holder's, without a level of their own. A
// member that holds nothing loses its key only when omit_absent is set; otherwise it is written as
// its codec writes absence, such as null for an optional.
void write_record_fields(const RecordTable& record, const void* in, Value& object) {
  for (const auto& f : record.fields) {
    const void* member = field_member(f, in);
    if (f.taken_in)
      write_record_fields(*f.taken_in, member, object);
    else if (f.flattened)
      write_union_into(*f.flattened, member, object);
    else if (!(f.omit_absent && f.member->holds_nothing(member)))
      f.member->write(member, append(object, f.name));
  }
}

void write_record(const RecordTable& record, const void* in, Value& out) {
  out = Value::object();
  // One allocation for the members rather than one per doubling: long lists of records are written.
  static_cast<Value::object_t::Container&>(out.get_ref<Value::object_t&>()).reserve(record.fields.size());
  write_record_fields(record, in, out);
}

// Must keep the field order and the omissions of write_record_fields, or the direct text would
// differ from the dumped Value.
void text_record_fields(const RecordTable& record, const void* in, TextWriter& out) {
  for (const auto& f : record.fields) {
    const void* member = field_member(f, in);
    if (f.taken_in) {
      text_record_fields(*f.taken_in, member, out);
    } else if (f.flattened) {
      text_union_into(*f.flattened, member, out);
    } else if (!(f.omit_absent && f.member->holds_nothing(member))) {
      out.key(f.name);
      f.member->text(member, out);
    }
  }
}

void text_record(const RecordTable& record, const void* in, TextWriter& out) {
  out.begin_object();
  text_record_fields(record, in, out);
  out.end_object();
}

bool read_union_object(const UnionTable& tagged, const Value& in, void* out, std::string& why) {
  auto tag = in.find(tagged.tag);
  if (tag == in.end()) return why = reason::missing_field(tagged.tag), false;
  if (!tag->is_string()) return why = reason::invalid_type(*tag, "variant identifier"), false;
  const auto& word = tag->get_ref<const std::string&>();
  // emplace replaces the holder's alternative before its members are read, so a failed read leaves
  // the new alternative partly filled. The tag goes along as skip, since a closed record would
  // refuse it as an unknown field.
  for (const auto& kind : tagged.kinds)
    if (kind.word == word) return read_record_object(*kind.record, in, kind.emplace(out), why, tagged.tag);
  std::vector<std::string_view> words;
  for (const auto& kind : tagged.kinds) words.push_back(kind.word);
  why = reason::unknown_variant(word, words.data(), words.size());
  return false;
}

bool read_union(const UnionTable& tagged, const Value& in, void* out, std::string& why) {
  if (!in.is_object())
    return why = reason::invalid_type(in, "internally tagged enum " + std::string(tagged.name)), false;
  return read_union_object(tagged, in, out, why);
}

void write_union_into(const UnionTable& tagged, const void* in, Value& object) {
  // index counts the variant's alternatives and kinds follows the same order, so get finds the
  // alternative this kind names. The variant must hold one: a valueless variant has no entry here.
  const auto& kind = tagged.kinds[tagged.index(in)];
  append(object, tagged.tag) = kind.word;
  write_record_fields(*kind.record, kind.get(in), object);
}

void write_union(const UnionTable& tagged, const void* in, Value& out) {
  out = Value::object();
  write_union_into(tagged, in, out);
}

// Puts the tag first and then the fields, as write_union_into does, into an object the caller has
// opened.
void text_union_into(const UnionTable& tagged, const void* in, TextWriter& out) {
  const auto& kind = tagged.kinds[tagged.index(in)];
  out.key(tagged.tag);
  out.string(kind.word);
  text_record_fields(*kind.record, kind.get(in), out);
}

void text_union(const UnionTable& tagged, const void* in, TextWriter& out) {
  out.begin_object();
  text_union_into(tagged, in, out);
  out.end_object();
}

}  // namespace detail

Value schema_for(const Ops& ops) {
  SchemaContext context;
  Value root;
  ops.schema(context, root);
  root["title"] = ops.def_name;
  root["$schema"] = draft_2020_12;
  // Taken only after ops.schema has run, since that call fills the context. The root itself
  // appears among them only if something refers to it by name.
  Value defs = context.take_defs();
  if (!defs.empty()) root["$defs"] = std::move(defs);
  return root;
}

namespace detail {

std::string library_reason(const nlohmann::detail::exception& e) {
  std::string_view what = e.what();
  // Cuts through the first "] " when the message opens with a bracket, so
  // "[json.exception.type_error.316] invalid" leaves "invalid"; any other message stays whole.
  if (auto close = what.find("] "); what.starts_with('[') && close != std::string_view::npos)
    what.remove_prefix(close + 2);
  return std::string(what);
}

}  // namespace detail

Result<std::string> dump(const Value& value, Style style) {
  try {
    // An indent of -1 asks the library for compact text on one line. By default it throws
    // type_error for a string that is not UTF-8, which becomes the failed result.
    return value.dump(style == Style::pretty ? 2 : -1);
  } catch (const Value::type_error& e) {
    return fail(detail::library_reason(e));
  }
}

Result<void> read_value(const Ops& ops, const Value& value, void* out) {
  std::string why;
  // out may already be partly changed when this fails, so its content counts only after success.
  if (!ops.read(value, out, why)) return fail(std::move(why));
  return {};
}

Result<void> read_text(const Ops& ops, std::string_view text, void* out) {
  QV_TRY(auto value, parse_strict(text));
  return read_value(ops, value, out);
}

// Unlike dump, this does not fail on text that is not UTF-8: TextWriter::string replaces the bad
// bytes and goes on.
std::string write_text(const Ops& ops, const void* in, Style style) {
  TextWriter out(style);
  ops.text(in, out);
  return out.take();
}

// fresh_ holds one entry for each open container, true until its first element. In [1,2] the 1
// only clears the entry and the 2 gets the comma. With no container open, a value at the top level
// needs no separator.
void TextWriter::separate() {
  if (fresh_.empty()) return;
  if (!fresh_.back()) put(',');
  fresh_.back() = false;
  if (pretty_) {
    put('\n');
    indent();
  }
}

// Adds no comma: the key() or item() called before the opened value has dealt with the separator.
void TextWriter::open(char c) {
  put(c);
  fresh_.push_back(true);
}

// Needs a matching open(), whose entry it takes off. An entry still true means nothing was
// written, so an empty container stays on one line even in pretty style.
void TextWriter::close(char c) {
  bool empty = fresh_.back();
  fresh_.pop_back();
  if (pretty_ && !empty) {
    put('\n');
    indent();
  }
  put(c);
}

namespace {

// Printable ASCII but the quote and the backslash: what a JSON string holds as it stands.
constexpr std::array<bool, 256> plain_bytes = [] {
  std::array<bool, 256> out{};
  // 0x7f counts as plain because string() does not escape it either. Bytes from 0x80 stay false,
  // which sends other text to the UTF-8 check.
  for (int c = 0x20; c < 0x80; ++c) out[std::size_t(c)] = c != '"' && c != '\\';
  return out;
}();

// Looks at eight bytes at a time and leaves the rest to the table: 20 plain bytes take two words
// and then four single bytes. A word that fails ends the loop, and the bytewise check starts again
// at that word.
bool is_plain(std::string_view v) {
  std::size_t at = 0;
  while (v.size() - at >= 8 && detail::plain_word(detail::word_at(v.data() + at))) at += 8;
  return std::all_of(v.begin() + static_cast<std::ptrdiff_t>(at), v.end(),
                     [](char c) { return plain_bytes[static_cast<unsigned char>(c)]; });
}

// Checks no bounds: the caller must have asked room() for the bytes. Returns the place after the
// copy, so that calls can be chained.
char* copy(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

// A quote as the quoted text holds it; sized here, as a bare literal would be measured at every use.
constexpr std::string_view escaped_quote = "\\\"";

}  // namespace

void TextWriter::key(std::string_view name) {
  // The quick path below writes the name unescaped and without layout, so pretty style, a name
  // that needs escaping and a key outside any container go the general way.
  if (pretty_ || fresh_.empty() || !is_plain(name)) {
    separate();
    string(name);
    put(':');
    if (pretty_) put(' ');
    return;
  }
  // Compact, a record's keys are written whole: the comma, the quoted name and the colon at once.
  const bool first = fresh_.back() != 0;
  fresh_.back() = false;
  const std::size_t comma = first ? 0 : 1;
  // The 3 stands for two quotes and the colon: a second key ab takes 1 + 2 + 3 = 6 bytes, which
  // must all be written.
  char* to = out_.room(comma + name.size() + 3);
  if (!first) *to++ = ',';
  *to++ = '"';
  to = copy(to, name);
  *to++ = '"';
  *to = ':';
  if (quoting()) {
    // In the quoted copy each quote takes two bytes, so the extra is 5: the same key ab takes 8
    // bytes there.
    to = quoted_.room(comma + name.size() + 5);
    if (!first) *to++ = ',';
    to = copy(to, escaped_quote);
    to = copy(to, name);
    to = copy(to, escaped_quote);
    *to = ':';
  }
}

void TextWriter::item() { separate(); }

void TextWriter::integer(std::int64_t v) {
  char buf[24];
  // The longest value, the lowest 64-bit integer, takes 20 characters, so the buffer always
  // suffices and ec needs no look.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  put(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void TextWriter::unsigned_integer(std::uint64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  put(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void TextWriter::floating(double v) {
  if (!std::isfinite(v)) {
    put("null");  // as Value::dump writes it
    return;
  }
  char buf[64];
  // The library's own routine, so that numbers match Value::dump: 1.0 stays 1.0, where
  // std::to_chars would give 1. It takes finite values only, hence the check above.
  char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  put(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

// Brings the quoted copy up to date with what out_ gained since from, which must be noted before
// the first add. Control characters need no care, as the callers' text already holds them as
// escapes: a line feed stands as \n and goes over as \\n.
void TextWriter::quote_from(std::size_t from) {
  if (!quoting()) return;
  // Runs without a quote or backslash go over in one piece; each of those two gets its backslash.
  const std::string_view added(out_.text.data() + from, out_.used - from);
  std::size_t run = 0;
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (added[i] != '"' && added[i] != '\\') continue;
    quoted_.add(added.substr(run, i - run));
    quoted_.add('\\');
    // The run restarts at the character itself, not after it, so it follows its new backslash with
    // the next run.
    run = i;
  }
  quoted_.add(added.substr(run));
}

// Makes room for n more bytes and leaves used alone. With 1 MiB full and one byte needed, it
// reserves 2 MiB but sizes the text only 64 KiB past the need; later calls then grow the size
// without moving the text until the capacity is spent. Pointers into text do not survive a call
// that reallocates.
void TextWriter::Bytes::widen(std::size_t n) {
  // Sized at most this far past what is needed, so that a long text is not zeroed ahead of its
  // writing, and its memory is taken only as it is written.
  constexpr std::size_t ahead = std::size_t(64) << 10;
  const std::size_t needed = used + n;
  if (text.capacity() < needed) text.reserve(std::max(text.capacity() * 2, needed));
  text.resize(std::min(text.capacity(), needed + ahead));
}

// Copies v as it stands, so the caller must have found it plain. The two quotes take 2 bytes here
// and 4 in the quoted copy.
void TextWriter::plain_string(std::string_view v) {
  char* to = out_.room(v.size() + 2);
  *to++ = '"';
  to = copy(to, v);
  *to = '"';
  if (quoting()) {
    to = quoted_.room(v.size() + 4);
    to = copy(to, escaped_quote);
    to = copy(to, v);
    copy(to, escaped_quote);
  }
}

// Takes one of three ways: a plain copy, the library's replacement for bad UTF-8, or a walk that
// escapes as it copies. The last two write to out_ alone and let quote_from derive the quoted
// copy.
void TextWriter::string(std::string_view v) {
  // Most strings are printable ASCII with nothing to escape: one look at each byte, one copy.
  if (is_plain(v)) {
    plain_string(v);
    return;
  }
  const std::size_t from = out_.used;
  // Must come before the walk, which passes bytes from 0x80 through unchecked.
  if (!utf8::is_valid(v)) {
    lossy_ = true;
    // Rare: the library replaces what is not UTF-8, as Value::dump does with its replacing handler.
    out_.add(Value(std::string(v)).dump(-1, ' ', false, Value::error_handler_t::replace));
    quote_from(from);
    return;
  }
  out_.add('"');
  // Copies runs that need no escape in one piece.
  std::size_t run = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    auto c = static_cast<unsigned char>(v[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.add(v.substr(run, i - run));
    // The escaped byte is left out of the next run, since its escape replaces it.
    run = i + 1;
    switch (c) {
      case '"': out_.add("\\\""); break;
      case '\\': out_.add("\\\\"); break;
      case '\b': out_.add("\\b"); break;
      case '\f': out_.add("\\f"); break;
      case '\n': out_.add("\\n"); break;
      case '\r': out_.add("\\r"); break;
      case '\t': out_.add("\\t"); break;
      default: {
        static constexpr char hex[] = "0123456789abcdef";
        out_.add("\\u00");
        out_.add(hex[c >> 4]);
        out_.add(hex[c & 0xf]);
      }
    }
  }
  out_.add(v.substr(run));
  out_.add('"');
  quote_from(from);
}

// Recurses once per level of nesting. Each element is announced by key() or item() before its
// value, as the value writers add no separators themselves.
void TextWriter::value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object:
      begin_object();
      for (const auto& [k, item] : v.get_ref<const Value::object_t&>()) {
        key(k);
        value(item);
      }
      end_object();
      break;
    case Value::value_t::array:
      begin_array();
      for (const auto& item : v) {
        // this-> is needed because the loop variable hides the method of the same name.
        this->item();
        value(item);
      }
      end_array();
      break;
    case Value::value_t::string: string(v.get_ref<const std::string&>()); break;
    case Value::value_t::boolean: boolean(v.get<bool>()); break;
    case Value::value_t::number_integer: integer(v.get<std::int64_t>()); break;
    case Value::value_t::number_unsigned: unsigned_integer(v.get<std::uint64_t>()); break;
    case Value::value_t::number_float: floating(v.get<double>()); break;
    default: {
      const std::size_t from = out_.used;
      // Null and the remaining kinds are left to the library; its text goes to out_ only, so the
      // quoted copy is derived afterwards.
      out_.add(v.dump());
      quote_from(from);
      break;
    }
  }
}

}  // namespace quorvel::core::json
