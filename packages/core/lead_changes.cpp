/*
 * Cuts pasted text into entries and holds the lead-change records' QV_JSON_DEFINE lines.
 */
#include "core/lead_changes.hpp"

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::leads {

// The views point into text, so its characters must outlive the result.
std::vector<std::string_view> split_profiles(std::string_view text) { return split_words(text, ","); }

QV_JSON_DEFINE(Seen)
QV_JSON_DEFINE(NewLeads)
QV_JSON_DEFINE(LeadsAdded)
QV_JSON_DEFINE(AddedBatch)
QV_JSON_DEFINE(Blocked)
QV_JSON_DEFINE(Blacklisted)
QV_JSON_DEFINE(Blacklist)
QV_JSON_DEFINE(BlockedAdded)
QV_JSON_DEFINE(LeadFound)
QV_JSON_DEFINE(Assigned)

}  // namespace quorvel::core::leads
