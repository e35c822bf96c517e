#pragma once
// The pictures of a lead's post that go with a question to the engine: their links picked from the
// activity's media, and each fetched with a client of its own, one after another, without a header
// of ours. The links come from scraped posts, so each fetch reaches public addresses only, checked
// for every connection of every redirect.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/chats.hpp"
#include "runtime/asio.hpp"

namespace quorvel::images {

inline constexpr std::size_t largest_picture = 5'242'880;  // 5 MiB; one of exactly this size is kept
inline constexpr long picture_redirects = 10;

// The time one picture may take, connecting and its whole body; in one place so tests can shorten it.
std::chrono::milliseconds& picture_limit();

// The links of the activity's pictures: its media's images in order, then its card's picture, at
// most `most` of them.
std::vector<std::string> pick(const core::activities::Activity& activity, std::size_t most);

// One picture, in base64 with its canonical media type, or nothing when it can't be had: an address
// that is not http or https, no answer, a status from 400, a type other than PNG, JPEG, GIF or WebP,
// a body cut short or over 5 MiB.
awaitable<std::optional<core::chats::Image>> fetch_one(std::string address);

// Every link in order, one at a time; those that failed are left out. Never fails as a whole.
awaitable<std::vector<core::chats::Image>> download(std::vector<std::string> addresses);

}  // namespace quorvel::images
