#include "remote/walk.hpp"

#include <utility>

#include "transport/api_error.hpp"

namespace quorvel::remote {

core::Result<bool> Walk::went_on(std::optional<std::string> next, std::size_t items) {
  if (!next) return false;
  empty_in_a_row_ = items == 0 ? empty_in_a_row_ + 1 : 0;
  // Every page but the first was read from a cursor given before it.
  const bool endless = given_.size() + 1 >= most_pages || empty_in_a_row_ > most_empty_pages;
  if (endless || !given_.insert(*next).second) return core::fail(cloud::sentences::unexpected_shape(200));
  from_ = std::move(next);
  return true;
}

}  // namespace quorvel::remote
