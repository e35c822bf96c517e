#pragma once
// The one size limit of the API server's answers read as records, and the sentence of an answer
// that passes it. File downloads are not read as records and keep limits of their own.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "runtime/asio.hpp"

namespace quorvel::cloud::limits {

// Far above the largest answer a real organisation gets (its whole lead list of 100,000 leads is
// 36 MB). Reading stops as soon as an answer passes it.
inline constexpr std::size_t largest_answer = std::size_t(256) << 20;

// The limit in force: largest_answer, unless a test shortened it.
std::atomic<std::size_t>& answer_limit();

// "the server's answer passed 256 MiB, more than Quorvel reads in one answer"
std::string too_large(std::size_t limit);

// A limit of one task's own, tighter than answer_limit: the answers read by the task running on
// `task` (its strand) stop there while this lives. A task that could not hand on more than that
// stops reading at once rather than after the whole answer came.
class ReadsWithin {
 public:
  struct Tight;
  ReadsWithin(asio::any_io_executor task, std::size_t limit);
  ReadsWithin(const ReadsWithin&) = delete;
  ReadsWithin& operator=(const ReadsWithin&) = delete;
  ~ReadsWithin();
  // Whether one of its reads stopped at the limit.
  bool passed() const;

 private:
  std::shared_ptr<Tight> tight_;
};

// The limit for a read by code running on `here`: the tightest one of a task running there, else
// answer_limit; and, for one of a task, what notes that a read passed it.
struct LimitHere {
  std::size_t limit;
  std::shared_ptr<ReadsWithin::Tight> tight;
};
LimitHere limit_here(const asio::any_io_executor& here);

// What a task keeps of the answers it read, counted as one answer at what it holds in memory: a
// walk's items and the values of the fan-outs after it. Once past the limit where it was made (the
// tightest of a task running on `task`, else answer_limit) it has passed it as one answer does, the
// task's own limit noted as passed. Any thread.
class Kept {
 public:
  explicit Kept(const asio::any_io_executor& task);
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  // Counts `bytes` more kept: the sentence of an answer past the limit once the sum passes it.
  std::optional<std::string> keep(std::size_t bytes);
  std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
  std::size_t limit() const { return here_.limit; }

 private:
  LimitHere here_;
  std::atomic<std::size_t> bytes_{0};
};

}  // namespace quorvel::cloud::limits
