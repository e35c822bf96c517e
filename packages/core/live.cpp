#include "core/live.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::live {

QV_JSON_DEFINE(ItemKind)
QV_JSON_DEFINE(Item)
QV_JSON_DEFINE(Presence)
QV_JSON_DEFINE(Told)

Result<Told> read_told(std::string_view text) { return json::read<Told>(text); }

std::string write_told(const Told& told) { return json::write_text(told); }

}  // namespace quorvel_core::live
