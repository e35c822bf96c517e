#pragma once
// The content analytics service: how the organisation's posts did, read live from the API server,
// which asks the publishing service at that moment. Nothing is computed, kept or announced here.

#include <string>

#include "core/insights/answer.hpp"
#include "core/metrics.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Metrics {
 public:
  explicit Metrics(Shared& shared) : shared_(shared) {}

  // The insights of the posts that went out within the span, as the server computes them.
  Task<core::insights::answer::Insights> content_insights(core::insights::answer::Span span);
  // One channel's lifetime totals, by its Zezarir id.
  Task<core::metrics::ChannelStats> channel_stats(std::string channel);
  // One publication's figures on each of its channels.
  Task<core::metrics::PublicationMetrics> publication_metrics(std::string id);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
