#include "state/metrics.hpp"

#include "transport/cloud.hpp"
#include "remote/channels.hpp"
#include "remote/publications.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

using quorvel::core::fail;

namespace sentences {
// Each names the tool that lists the valid ids, as the assistant shares these use-cases.
}  // namespace sentences

Task<core::insights::answer::Insights> Metrics::content_insights(core::insights::answer::Span span) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::publications::insights(scope, span);
}

}  // namespace quorvel::state
