#include "core/metrics.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::metrics {

QV_JSON_DEFINE(Metrics)
QV_JSON_DEFINE(Unmeasured)
QV_JSON_DEFINE(PostMetrics)

}  // namespace quorvel::core::metrics
