#pragma once
// Launch at login: wanted unless the local setting `launch-at-login` holds "false".

#include <optional>
#include <string>

#include "core/result.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::login_item {

// Absent, or anything but "false", means wanted.
bool wanted(const std::optional<std::string>& setting);

// Turns the login item on or off when it differs from what is wanted. Answers "could not read the
// login item: {error}" or "could not change the login item: {error}".
quorvel::core::Result<void> apply(AppHandle& app, bool wanted);

}  // namespace quorvel::login_item
