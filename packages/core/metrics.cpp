/*
 * Expands QV_JSON_DEFINE for each type that the metrics header marks with QV_JSON.
 */
#include "core/metrics.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::metrics {

QV_JSON_DEFINE(Metrics)
QV_JSON_DEFINE(Unmeasured)
QV_JSON_DEFINE(PostMetrics)
QV_JSON_DEFINE(PublicationMetrics)
QV_JSON_DEFINE(ChannelStats)

}  // namespace quorvel::core::metrics
