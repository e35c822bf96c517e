#pragma once
// Where the "quorvel" scheme's files come from once the application state exists.

#include <memory>

#include "integrations/protocol.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::protocol {

// Members' pictures through the signed-in connection, and the library's files through the assets
// service, whole or by byte range from its blocks.
std::shared_ptr<Sources> sources_of(std::shared_ptr<AppState> state);

}  // namespace quorvel::protocol
