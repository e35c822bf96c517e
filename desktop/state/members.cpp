#include "state/members.hpp"

#include "transport/cloud.hpp"
#include "remote/members.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace account = quorvel::core::account;
using quorvel::core::Result;
using quorvel::core::Topic;

}  // namespace quorvel::state
