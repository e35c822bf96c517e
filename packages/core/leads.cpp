/*
 * Places the QV_JSON_DEFINE expansions for the lead records in one source file.
 */
#include "core/leads.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::leads {

QV_JSON_DEFINE(Lead)
QV_JSON_DEFINE(Leads)
QV_JSON_DEFINE(Candidate)
QV_JSON_DEFINE(Candidates)

}  // namespace quorvel::core::leads
