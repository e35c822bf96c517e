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

}  // namespace quorvel::state
