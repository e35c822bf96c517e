#include "mcp/extension.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp::browser {

QV_JSON_DEFINE(CheckExtensionArgs)
QV_JSON_DEFINE(LaunchArgs)

}  // namespace quorvel::mcp::browser
