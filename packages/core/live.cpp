#include "core/live.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::live {

QV_JSON_DEFINE(ItemKind)
QV_JSON_DEFINE(Item)
QV_JSON_DEFINE(Presence)
QV_JSON_DEFINE(Told)
QV_JSON_DEFINE(Said)

Result<Told> read_told(std::string_view text) { return json::read<Told>(text); }

std::string write_told(const Told& told) { return json::write_text(told); }

std::string said_frame(const Said& said) { return "live:" + json::write_text(said); }

}  // namespace quorvel::core::live
