#pragma once
// The one size limit of the API server's answers read as records, and the sentence of an answer
// that passes it. File downloads are not read as records and keep limits of their own.

#include <atomic>
#include <cstddef>
#include <string>

namespace quorvel::cloud::limits {

// Far above the largest answer a real organisation gets (its whole lead list of 100,000 leads is
// 36 MB). Reading stops as soon as an answer passes it.
inline constexpr std::size_t largest_answer = std::size_t(256) << 20;

// The limit in force: largest_answer, unless a test shortened it.
std::atomic<std::size_t>& answer_limit();

// "the server's answer passed 256 MiB, more than Quorvel reads in one answer"
std::string too_large(std::size_t limit);

}  // namespace quorvel::cloud::limits
