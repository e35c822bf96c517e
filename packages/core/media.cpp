#include "core/media.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::media {

namespace {

using json::Value;

// A kind is its word, or an object whose one member is named by the word and holds null, the form
// some writers give a word that carries nothing.
template <class Kind>
bool read_kind(const Value& in, void* out, std::string& why) {
  auto& kind = *static_cast<Kind*>(out);
  if (!in.is_object()) return json::EnumCodec<Kind>::read(in, kind, why);
  if (in.size() != 1 || !in.begin()->is_null())
    return why = json::reason::invalid_type(in, "a kind word, or an object of one kind word holding null"), false;
  return json::EnumCodec<Kind>::read(Value(in.begin().key()), kind, why);
}

template <class Kind>
constexpr json::Ops kind_ops() {
  auto ops = json::make_ops<Kind>();
  ops.read = &read_kind<Kind>;
  return ops;
}

}  // namespace

const json::Ops& json_ops(const ImageKind*) {
  static constexpr json::Ops ops = kind_ops<ImageKind>();
  return ops;
}

const json::Ops& json_ops(const CardKind*) {
  static constexpr json::Ops ops = kind_ops<CardKind>();
  return ops;
}

QV_JSON_DEFINE(Image)
QV_JSON_DEFINE(Card)
QV_JSON_DEFINE(Media)

}  // namespace quorvel::core::media
