#include "state/notes.hpp"

#include "transport/cloud.hpp"
#include "remote/notes.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::notes;
using quorvel::core::Topic;

}  // namespace quorvel::state
