#pragma once
// The content analytics service: how the organisation's posts did, read live from the API server,
// which asks the publishing service at that moment. Nothing is computed, kept or announced here.

#include <string>

#include "core/insights/answer.hpp"
#include "core/metrics.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/channels.hpp"
#include "remote/publications.hpp"

namespace quorvel::state {

struct Shared;

class Metrics {
 public:
  static constexpr char no_such_publication[] = "there is no such publication: list_publications gives the org's";
  static constexpr char no_such_channel[] = "there is no such channel: list_channels gives the org's";
  explicit Metrics(Shared& shared) : shared_(shared) {}


 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // One channel's lifetime totals, by its Zezarir id.
  Through<remote::channels::stats, Found<no_such_channel>> channel_stats{shared_};
  // One publication's figures on each of its channels.
  Through<remote::publications::metrics, Found<no_such_publication>> publication_metrics{shared_};
  // The insights of the posts that went out within the span, as the server computes them.
  Through<&remote::publications::insights> content_insights{shared_};
};

}  // namespace quorvel::state
