#pragma once
// The arguments of the tools that bound the runs and the queue: what a run may spend, how many posts
// it collects of a lead, and how many proposals of a lead go out a day. The schemas carry no
// bounds: the setters check them, so that a value out of range is answered with its own sentence.

#include <cstdint>
#include <optional>

#include "core/json/record.hpp"
#include "mcp/answers.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

struct RunBudgetArgs {
  std::uint32_t cents = 0;
  static constexpr auto describe() {
    return json::record<RunBudgetArgs>(
               "", json::field<&RunBudgetArgs::cents>("cents",
                                                      "What one run may spend on Apify, in US cents: 100 for $1.00. "
                                                      "From 10 ($0.10) to 5000 ($50.00)."))
        .closed();
  }
};
QV_JSON(RunBudgetArgs);

struct PostsPerLeadArgs {
  std::uint32_t posts = 0;
  static constexpr auto describe() {
    return json::record<PostsPerLeadArgs>(
               "", json::field<&PostsPerLeadArgs::posts>(
                       "posts", "The most posts a run collects of one lead, its latest: 1 to 30."))
        .closed();
  }
};
QV_JSON(PostsPerLeadArgs);

struct DailyLimitArgs {
  std::optional<std::uint32_t> limit;  // none: no limit
  static constexpr auto describe() {
    return json::record<DailyLimitArgs>(
               "", json::field<&DailyLimitArgs::limit>(
                       "limit", "The most proposals of one lead that go out a day, 1 to 50; null for no limit."))
        .closed();
  }
};
QV_JSON(DailyLimitArgs);

class Server;

}  // namespace quorvel::mcp
