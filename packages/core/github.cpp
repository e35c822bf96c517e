#include "core/github.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::github {

QV_JSON_DEFINE(Repository)
QV_JSON_DEFINE(Repositories)

}  // namespace quorvel::core::github
