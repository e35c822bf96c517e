#include "state/drafting.hpp"

namespace quorvel::state::drafting {

std::string no_place(std::string_view label, std::size_t at, std::size_t length) {
  std::string out = "There is no " + std::string(label) + " at " + std::to_string(at) + ": the draft has ";
  if (length == 0) return out + "none.";
  return out + std::to_string(length) + " (0 to " + std::to_string(length - 1) + ").";
}

}  // namespace quorvel::state::drafting
