#include "core/coverage.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::coverage {

QV_JSON_DEFINE(RunCoverage)
QV_JSON_DEFINE(TierCost)
QV_JSON_DEFINE(StageCoverage)
QV_JSON_DEFINE(BudgetCoverage)
QV_JSON_DEFINE(Checks)
QV_JSON_DEFINE(CoverageFacts)

}  // namespace quorvel::core::coverage
