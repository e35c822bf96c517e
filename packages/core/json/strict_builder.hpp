#pragma once
// The strict reader's builder: the document built from the quick reading's events, or from those of
// nlohmann's SAX parser to word a fault, with what it may take counted. Only strict.cpp includes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/record_reading.hpp"
#include "core/json/stream.hpp"

namespace quorvel::core::json {
namespace {

std::string too_deep(std::size_t deepest) {
  return "arrays and objects nest deeper than " + std::to_string(deepest) + " levels";
}

// What a value placed in the tree is counted to take, a little above what it takes: its own slot
// and the room its container grows by, an array's or object's own allocation, a string's bytes, a
// member's name beside its value.
constexpr std::size_t built_value = 32;
constexpr std::size_t built_container = 48;
constexpr std::size_t built_text = 32;
constexpr std::size_t built_member = 48;
constexpr std::size_t unbounded = std::size_t(-1);

// A token of an item the stream's direct reader is reading, kept until the item is whole: should the
// reader say no part way, the item is built from them. Bytes are the text's own where they stand in
// it, else a copy.
class Kept {
 public:
  explicit Kept(std::string_view text) : text_(text) {}

  void clear() {
    tokens_.clear();
    copies_.clear();
  }
  bool empty() const { return tokens_.empty(); }
  void key(std::string_view key) { bytes(Token::Kind::key, key); }
  void string(std::string_view text) { bytes(Token::Kind::string, text); }
  void number_unsigned(std::uint64_t v) { add(Token::Kind::unsigned_number, v); }
  void number_integer(std::int64_t v) { add(Token::Kind::integer, static_cast<std::uint64_t>(v)); }
  void number_float(double v) { add(Token::Kind::floating, std::bit_cast<std::uint64_t>(v)); }
  void boolean(bool v) { add(Token::Kind::boolean, v ? 1u : 0u); }
  void null() { add(Token::Kind::null); }
  void start_object() { add(Token::Kind::start_object); }
  void start_array() { add(Token::Kind::start_array); }
  void end_object() { add(Token::Kind::end_object); }
  void end_array() { add(Token::Kind::end_array); }

  // Hands the tokens over in order.
  template <class Handler>
  bool replay(Handler& to) const {
    for (const Token& t : tokens_) {
      bool ok = true;
      switch (t.kind) {
        case Token::Kind::key: ok = to.key(view(t)); break;
        case Token::Kind::string: ok = to.string(view(t)); break;
        case Token::Kind::unsigned_number: ok = to.number_unsigned(t.word); break;
        case Token::Kind::integer: ok = to.number_integer(static_cast<std::int64_t>(t.word)); break;
        case Token::Kind::floating: ok = to.number_float(std::bit_cast<double>(t.word)); break;
        case Token::Kind::boolean: ok = to.boolean(t.word != 0); break;
        case Token::Kind::null: ok = to.null(); break;
        case Token::Kind::start_object: ok = to.start_object(); break;
        case Token::Kind::start_array: ok = to.start_array(); break;
        case Token::Kind::end_object: ok = to.end_object(); break;
        case Token::Kind::end_array: ok = to.end_array(); break;
      }
      if (!ok) return false;
    }
    return true;
  }

 private:
  struct Token {
    enum class Kind : std::uint8_t {
      key, string, unsigned_number, integer, floating, boolean, null, start_object, start_array, end_object, end_array
    };
    std::uint64_t word;  // a number's bits or a boolean; where a text's bytes are, or their place among the copies
    std::size_t size;  // a text's bytes
    Kind kind;
    bool copied;  // a text's bytes are a copy
  };

  // Each token is written where it stays: one built aside and copied in is read back before its
  // bytes have all landed, a stall on every token.
  void add(Token::Kind kind, std::uint64_t word = 0) {
    Token& t = tokens_.emplace_back();
    t.word = word;
    t.kind = kind;
  }
  void bytes(Token::Kind kind, std::string_view s) {
    Token& t = tokens_.emplace_back();
    t.kind = kind;
    t.size = s.size();
    if (s.data() >= text_.data() && s.data() + s.size() <= text_.data() + text_.size()) {
      t.word = reinterpret_cast<std::uintptr_t>(s.data());
      return;
    }
    t.word = copies_.size();
    t.copied = true;
    copies_.append(s);
  }
  std::string_view view(const Token& t) const {
    return t.copied ? std::string_view(copies_).substr(t.word, t.size)
                    : std::string_view(reinterpret_cast<const char*>(t.word), t.size);
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::string copies_;
};

// What nlohmann's SAX parser says of the fault it stops at, worded as the reader's reason, and how
// many bytes it had read then; npos when it found none.
class NotesFault {
 public:
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    why_ = detail::library_reason(e);
    failed_at_ = position;
    return false;
  }

  const std::string& why() const { return why_; }
  std::size_t failed_at() const { return failed_at_; }

 protected:
  std::string why_;
  std::size_t failed_at_ = std::string::npos;
};

// Builds the document like nlohmann's own DOM parser, but refuses a member given twice (the ordered
// object would silently keep one of them) and nesting deeper than its limit. It takes the events of
// the quick reading (core/json/events.hpp) and, to word a fault, those of nlohmann's SAX parser.
class StrictBuilder : public NotesFault {
 public:
  StrictBuilder(Value& root, std::size_t deepest, const Stream* stream = nullptr, std::string_view text = {},
                std::size_t most_built = unbounded)
      : root_(root), deepest_(deepest), most_built_(most_built), stream_(stream), kept_(text) {
    if (stream && stream->direct && stream->direct->reads_records()) records_ = static_cast<RecordItems*>(stream->direct);
  }

  bool null() {
    return token([&](auto& d) { return d.null(); }, [&] { kept_.null(); }, [&] { return put(nullptr); });
  }
  bool boolean(bool v) {
    return token([&](auto& d) { return d.boolean(v); }, [&] { kept_.boolean(v); }, [&] { return put(v); });
  }
  bool number_integer(std::int64_t v) {
    return token([&](auto& d) { return d.number_integer(v); }, [&] { kept_.number_integer(v); },
                 [&] { return put(v); });
  }
  bool number_unsigned(std::uint64_t v) {
    return token([&](auto& d) { return d.number_unsigned(v); }, [&] { kept_.number_unsigned(v); },
                 [&] { return put(v); });
  }
  bool number_float(double v) {
    return token([&](auto& d) { return d.number_float(v); }, [&] { kept_.number_float(v); },
                 [&] { return put(v); });
  }
  bool string(std::string_view v) {
    return token([&](auto& d) { return d.string(v); }, [&] { kept_.string(v); },
                 [&] { return count(built_text + v.size()) && put(std::string(v)); });
  }
  bool key(std::string_view k) {
    if (direct_) {
      if (to_direct([&](auto& d) { return d.key(k); })) return kept_.key(k), true;
      if (!fall_back()) return false;
    }
    auto& object = *stack_.back();
    if (given_before(names_.at(stack_.size() - 1), object, k)) {
      why_ = reason::duplicate_field(k);
      return false;
    }
    if (stream_ && stack_.size() == 1) streamed_member_ = k == stream_->member;
    if (!count(built_member + k.size())) return false;
    slot_ = &detail::append(object, k);
    return true;
  }
  bool start_object() {
    if (direct_) {
      if (inner_fits() && to_direct([](auto& d) { return d.start_object(); })) {
        kept_.start_object();
        ++inner_;
        return true;
      }
      if (!fall_back()) return false;
    } else if (direct_wanted() && to_direct([](auto& d) { return d.begin(); })) {
      // An object item of the streamed list, read straight into its record.
      direct_ = true;
      inner_ = 0;
      kept_.clear();
      return true;
    }
    return open_object();
  }
  bool end_object() {
    if (direct_) {
      if (inner_ > 0) {
        if (to_direct([](auto& d) { return d.end_object(); })) {
          kept_.end_object();
          --inner_;
          return true;
        }
      } else if (to_direct([](auto& d) { return d.end(); })) {
        direct_ = false;
        return true;
      }
      if (!fall_back()) return false;
    }
    return close();
  }
  bool start_array() {
    if (direct_) {
      if (inner_fits() && to_direct([](auto& d) { return d.start_array(); })) {
        kept_.start_array();
        ++inner_;
        return true;
      }
      if (!fall_back()) return false;
    }
    // The streamed list: the array under its member of the top-level object.
    const bool streamed = stream_ && stack_.size() == 1 && streamed_member_ && stack_.back()->is_object();
    if (!open(Value::array())) return false;
    if (streamed) streaming_ = stack_.back();
    return true;
  }
  bool end_array() {
    if (direct_) {
      if (to_direct([](auto& d) { return d.end_array(); })) {
        kept_.end_array();
        --inner_;
        return true;
      }
      if (!fall_back()) return false;
    }
    return close();
  }
  // What the value built so far is counted to take, when it is counted.
  std::size_t built() const { return built_; }
  // It said no as the value would take more than it may.
  bool over_budget() const { return over_budget_; }
  // The text read so far may be let go: no item being read straight into its record keeps a token of it.
  bool may_pass() const { return !direct_ || kept_.empty(); }
  // As RecordReading's, while an item is read straight into its record.
  std::size_t expected_key(const char* at, const char* end) const {
    return direct_ && records_ ? records_->expected_key(at, end) : 0;
  }
  // An object item of the streamed list, read whole at once by the records' reader where it takes all
  // of it (see RecordItems::read_whole): the quick pass then steps over it.
  bool reads_whole_object() const { return records_ && !direct_ && direct_wanted(); }
  const char* read_object(const char* at) { return records_->read_whole(at, deepest_ - stack_.size()); }

  // nlohmann's SAX parser, reading a text whole to word its fault.
  bool number_float(double v, const std::string&) { return number_float(v); }
  bool string(std::string& v) { return count(built_text + v.size()) && put(std::move(v)); }
  bool binary(Value::binary_t& v) { return count(built_text + v.size()) && put(std::move(v)); }
  bool key(std::string& k) { return key(std::string_view(k)); }
  bool start_object(std::size_t) { return start_object(); }
  bool start_array(std::size_t) { return start_array(); }

 private:
  // A token to the direct reader while it reads an item, kept should it say no later; else, or once it
  // has said no, into the value.
  // The stream's direct reader; the records' own is called as itself, with no virtual call.
  template <class Call>
  bool to_direct(Call call) {
    return records_ ? call(*records_) : call(*stream_->direct);
  }

  template <class Direct, class Keep, class Slow>
  bool token(Direct direct, Keep keep, Slow slow) {
    if (direct_) {
      if (to_direct(direct)) [[likely]] {
        keep();
        return true;
      }
      if (!fall_back()) return false;
    }
    return built(slow);
  }
  // Building a value is kept out of the tokens read straight into records, so that those stay small.
  template <class Slow>
  [[gnu::noinline]] static bool built(Slow& slow) {
    return slow();
  }

  // Whether an array or object opened inside the item read straight nests within the limit; one that
  // would not is built as a value, which refuses it.
  bool inner_fits() const { return stack_.size() + inner_ + 2 <= deepest_; }

  bool direct_wanted() const {
    return stream_ && stream_->direct && streaming_ && stack_.back() == streaming_ && stack_.size() < deepest_;
  }

  bool open_object() {
    if (!open(Value::object())) return false;
    // An item of the streamed list lives only until its record is read: room for a record's members
    // at once spares the doublings.
    if (streaming_)
      static_cast<Value::object_t::Container&>(stack_.back()->get_ref<Value::object_t&>()).reserve(streamed_members);
    return true;
  }

  // After the direct reader's no: its record is let go and the item is built as a value from what it
  // had taken, to be read by the record's own reader.
  bool fall_back() {
    stream_->direct->drop();
    direct_ = false;
    inner_ = 0;
    return open_object() && kept_.replay(*this);
  }

  // The parser itself keeps no stack, but copying, writing and destroying a value recurse, so a value
  // deeper than the limit is never built.
  bool open(Value container) {
    if (stack_.size() == deepest_) {
      why_ = too_deep(deepest_);
      return false;
    }
    if (!count(built_value + built_container)) return false;
    if (container.is_object()) names_.fresh(stack_.size());
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    if (stack_.back() == streaming_) streaming_ = nullptr;
    stack_.pop_back();
    hand_over();
    return true;
  }

  template <class V>
  bool put(V&& v) {
    if (!count(built_value)) return false;
    place(Value(std::forward<V>(v)));
    hand_over();
    return true;
  }

  // An item of the streamed list read whole goes to its reader and leaves the tree.
  void hand_over() {
    if (!streaming_ || stack_.back() != streaming_) return;
    auto& items = streaming_->get_ref<Value::array_t&>();
    stream_->item(std::move(items.back()));
    items.pop_back();
  }

  // Counts what a value about to be built takes; false, with the reason, past the most it may take.
  bool count(std::size_t bytes) {
    if (most_built_ == unbounded) return true;
    built_ += bytes;
    if (built_ <= most_built_) return true;
    why_ = too_large_a_value(most_built_);
    over_budget_ = true;
    return false;
  }

  Value* place(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    auto& parent = *stack_.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<Value::array_t&>();
      return &items.emplace_back(std::move(v));
    }
    *slot_ = std::move(v);
    return slot_;
  }

  static constexpr std::size_t streamed_members = 16;

  Value& root_;
  std::size_t deepest_;
  std::size_t most_built_;
  std::size_t built_ = 0;
  const Stream* stream_;
  RecordItems* records_ = nullptr;  // the stream's direct reader, when it is record_items'
  bool streamed_member_ = false;  // the last member key of the top-level object is the stream's
  Value* streaming_ = nullptr;    // the streamed list while it is being read
  bool direct_ = false;           // inside an item the stream's direct reader reads
  std::size_t inner_ = 0;         // the arrays and objects open inside that item
  Kept kept_;                     // what that reader has taken of the item
  std::vector<Value*> stack_;
  NamesByDepth names_;  // of each open object's members
  Value* slot_ = nullptr;
  bool over_budget_ = false;
};

}  // namespace
}  // namespace quorvel::core::json
