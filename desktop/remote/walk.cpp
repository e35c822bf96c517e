#include "remote/walk.hpp"

#include <utility>

#include "transport/api_error.hpp"

namespace quorvel::remote {

core::Result<bool> Walk::went_on(std::optional<std::string> next) {
  if (!next) return false;
  if (!given_.insert(*next).second) return core::fail(cloud::sentences::unexpected_shape(200));
  from_ = std::move(next);
  return true;
}

}  // namespace quorvel::remote
