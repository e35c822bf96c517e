#pragma once
// Where the "quorvel" scheme's files come from once the application state exists.

#include <memory>

#include "integrations/protocol.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::protocol {

// Members' pictures through the signed-in connection. The library's assets are served once the
// asset library provides its byte fetch; until then an asset request answers why it can't.
std::shared_ptr<Sources> sources_of(std::shared_ptr<AppState> state);

}  // namespace quorvel::protocol
