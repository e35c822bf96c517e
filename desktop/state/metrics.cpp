#include "state/metrics.hpp"

#include "transport/cloud.hpp"
#include "remote/channels.hpp"
#include "remote/publications.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

using quorvel::core::fail;

namespace sentences {
// Each names the tool that lists the valid ids, as the assistant shares these use-cases.
constexpr const char* no_such_channel = "there is no such channel: list_channels gives the org's";
constexpr const char* no_such_publication = "there is no such publication: list_publications gives the org's";
}  // namespace sentences

Task<core::insights::answer::Insights> Metrics::content_insights(core::insights::answer::Span span) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::publications::insights(scope, span);
}

Task<core::metrics::ChannelStats> Metrics::channel_stats(std::string channel) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto stats, co_await remote::channels::stats(scope, channel));
  if (!stats) co_return fail(sentences::no_such_channel);
  co_return std::move(*stats);
}

Task<core::metrics::PublicationMetrics> Metrics::publication_metrics(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto metrics, co_await remote::publications::metrics(scope, id));
  if (!metrics) co_return fail(sentences::no_such_publication);
  co_return std::move(*metrics);
}

}  // namespace quorvel::state
