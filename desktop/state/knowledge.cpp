#include "state/knowledge.hpp"

#include "connection/cloud.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

using quorvel::core::fail;

Task<cloud::Scope> Knowledge::knowledge_scope() {
  if (moving_ && moving_()) co_return fail(std::string(data_is_moving));
  QV_CO_TRY(Cloud * connected, shared_.connection());
  co_return connected->scope();
}

}  // namespace quorvel::state
