#pragma once
// The proposal prompt's fixed texts, each compiled in byte for byte from the file of its name in
// writer/prompt/ (none ends with a line break).

#include <string_view>

namespace quorvel::writer::texts {

// The system prompt's six fixed sections, in their order, then the first of the strategy's.
extern const std::string_view intro;
extern const std::string_view your_answer;
extern const std::string_view language;
extern const std::string_view your_pick;
extern const std::string_view user_notes;
extern const std::string_view done_is_truth;
extern const std::string_view strategy_intro;

}  // namespace quorvel::writer::texts
