#include "remote/members.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote {

using json = nlohmann::ordered_json;
namespace account = quorvel::core::account;

}  // namespace quorvel::remote
