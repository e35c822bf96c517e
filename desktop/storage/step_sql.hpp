// What the numbered migration steps of quorvel.db share, defined in db_steps.cpp beside steps 1 to
// 30, and the functions that add the steps in order. Only the step files include it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/db.hpp"

namespace quorvel::db::step_sql {

// Fills "{}" (the next argument) and "{N}" (argument N) in a template; no other braces are special.
std::string fill(std::string_view tmpl, const std::vector<std::string_view>& list);

template <class... Args>
std::string format(std::string_view tmpl, const Args&... args) {
  return fill(tmpl, {std::string_view(args)...});
}

// The keys each rebuild of settings allows, at the version named.
struct SettingsKeys {
  std::vector<std::string_view> at_1, at_2, at_14, at_17, at_18, at_20, at_26, at_28, at_29, at_32, at_34, at_42,
      at_45, at_53, at_55, at_57;
};
const SettingsKeys& settings_keys();

// Rebuilds settings to allow exactly `keys`; `copy` selects (key, value) from the old table.
std::string rebuild_settings(const std::vector<std::string_view>& keys,
                             std::string_view copy = "SELECT key, value FROM settings");

// A URL cut before its first "?" (whole when it has none).
std::string without_query(std::string_view expr);

// A new id: 32 lower-case hex digits from 16 random bytes.
inline constexpr std::string_view new_id = "lower(hex(randomblob(16)))";
inline constexpr std::string_view now_ms = "CAST(unixepoch('subsec') * 1000 AS INTEGER)";

// The view of versions 37 to 39 in its first form and in its second, over the schedules.
std::string engaged_view_1();
std::string engaged_view_2();

// seen_at is filled at step 8, indexed there and at 16, kept up at 23 and dropped with its index at
// 41: an upgrade that runs 41 as well spares that work, and one that runs 16 as well drops no index
// and no column, since its copy at 16 leaves the column out (see activities_copy).
inline constexpr std::string_view fill_seen = "UPDATE activities SET seen_at = created_at;\n";
inline constexpr std::string_view index_unseen =
    "CREATE INDEX activities_unseen ON activities (lead_id) WHERE seen_at IS NULL;\n";
inline constexpr std::string_view seen_when_acted = R"sql(UPDATE activities SET seen_at = (SELECT p.updated_at FROM proposals p WHERE p.activity_id = activities.id)
WHERE seen_at IS NULL AND EXISTS (
  SELECT 1 FROM proposals p WHERE p.activity_id = activities.id
    AND (p.status IN ('declined', 'queued', 'published') OR p.reacted_at IS NOT NULL OR p.reposted_at IS NOT NULL));
)sql";
inline constexpr std::string_view drop_unseen = "DROP INDEX activities_unseen;\n";
inline constexpr std::string_view drop_seen = "ALTER TABLE activities DROP COLUMN seen_at;\n";
inline constexpr std::string_view summary_column = "summary TEXT CHECK (length(summary) > 0)";

// Step 16's new shape of the activities and the copy of their rows (see db_steps.cpp).
std::string activities_copy(bool with_seen);

// Steps 1 to 30 and 31 to 58, appended to `s` in order.
void add_steps_1_to_30(std::vector<Step>& s);
void add_steps_31_to_58(std::vector<Step>& s);

}  // namespace quorvel::db::step_sql
