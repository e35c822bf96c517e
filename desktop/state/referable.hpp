#pragma once
// What the organisation's things look like when a chat message references them: the settings that
// can be referenced, the titles of strategy parts and of ideas, and which text "@" matches.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvel::state::referable {

struct Setting {
  std::string_view id;
  std::string_view label;
};

// The member's settings a message can reference, in the order "@" offers them.
inline constexpr std::array<Setting, 5> setting_table{{
    {"importance", "Importance levels"},
    {"instructions", "My instructions"},
    {"engine", "AI engine"},
    {"limits", "Daily limits and pace"},
    {"time-zone", "Time zone"},
}};

// The label of a setting id of the table; none for any other id.
std::optional<std::string_view> setting_label(std::string_view id);

// Whether the text, lower-cased, holds every white-space-separated word of the query, lower-cased,
// as a substring; true for a query without words. No accent folding, no word boundaries.
bool holds_every_word(std::string_view text, std::string_view query);

// One line of Markdown made plain: library images and links ("…](asset:…)") removed, one leading
// heading, list or quote marker dropped, and every "**" removed.
std::string plain_line(std::string_view line);

// The chip of an idea: the one-line title of its body made plain line by line; "Untitled idea" when
// that is empty.
std::string idea_title(std::string_view body);

// A field name as words: "designSystem" gives "Design system".
std::string label(std::string_view name);

// The title of a part of the organisation's strategy: "The strategy" for "strategy", else the labels
// of its dot-separated pieces joined with " › " ("voice.tone" gives "Voice › Tone").
std::string strategy_title(std::string_view id);
// The same part of the user's own strategy: "My strategy", or "My strategy › " and its title.
std::string own_strategy_title(std::string_view id);

struct StrategyEntry {
  std::string id;
  std::string title;
  friend bool operator==(const StrategyEntry&, const StrategyEntry&) = default;
};

// The whole document ("strategy"), then each section in the document's order, each followed by its
// fields when the section is an object. A document that is not an object gives the whole alone.
std::vector<StrategyEntry> strategy_entries(const nlohmann::ordered_json& document);

// How the user's own strategy and other members' strategies are named among the candidates:
// "strategy" becomes "mine", a part x "mine/x"; a member's whole document "member:" and the user id.
std::string own_strategy_id(std::string_view id);
std::string member_strategy_id(std::string_view user_id);
inline constexpr std::string_view own_strategy_prefix = "mine";
inline constexpr std::string_view member_strategy_prefix = "member:";

}  // namespace quorvel::state::referable
