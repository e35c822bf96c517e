#pragma once
// The assistant's fixed texts, each compiled in byte for byte from the file of its name in
// agent/prompt/ (no trailing line break, but for the GitHub skill's file, which ends with one).

#include <string_view>

namespace quorvel::assistant::texts {

// The twelve fixed sections' bodies, in their order in the prompt.
extern const std::string_view opening;
extern const std::string_view how_you_work;
extern const std::string_view lead_notes;
extern const std::string_view revising;
extern const std::string_view writing;
extern const std::string_view posts;
extern const std::string_view work;
extern const std::string_view strategy;
extern const std::string_view app_knows;
extern const std::string_view org_skills;
extern const std::string_view browser_page;
extern const std::string_view output;

// The fixed openings of the dynamic sections.
extern const std::string_view instructions;
extern const std::string_view known;
extern const std::string_view skills;
extern const std::string_view scripts;  // "{scratch}" marks the scratch folder, twice
extern const std::string_view no_scripts;
extern const std::string_view repositories;

// The built-in skill's SKILL.md.
extern const std::string_view github_skill;

}  // namespace quorvel::assistant::texts
