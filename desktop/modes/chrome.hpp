#pragma once
// The browser extension's native-messaging host: Chrome's framed messages to and from JSON lines on
// the application's local socket, and the manifest through which Chrome finds this program.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::chrome {

// Chrome refuses to read anything larger; one byte more is refused here before the body is read.
inline constexpr std::size_t largest_message = 64 * 1024 * 1024;
// Chrome drops the port on an answer over 1 MB, so a larger one is replaced by an error answer.
inline constexpr std::size_t largest_answer = 1024 * 1024;

// Runs until Chrome closes standard input at a message boundary, the application closes the socket,
// or the first error.
Task<void> run_host();

// One line from the socket, its line end already removed, as Chrome should receive it: nothing for a
// blank line, the error answer for one too large, else the line itself. Fails on invalid UTF-8.
quorvel::core::Result<std::optional<std::string>> answer_for_chrome(std::string_view line);

// The manifest's exact text for an executable at that path.
std::string host_manifest(const std::filesystem::path& executable);

// The browsers whose hosts folder gets the manifest, below HOME/.config: Chrome, and Debian's own
// Chromium.
inline constexpr std::string_view browser_folders[] = {"google-chrome", "chromium"};

// Writes the same manifest into each browser's hosts folder when that browser's own folder exists;
// does nothing for a browser never run here. Called at every start of the window application,
// which ignores the error.
quorvel::core::Result<void> write_host_manifest();
// The same for the executable at that path; a path no manifest can name (process_path::nameable)
// gives none.
quorvel::core::Result<void> write_host_manifest(const std::filesystem::path& executable);

}  // namespace quorvel::chrome
