/*
 * Builds the assistant's system prompt as one string. system_prompt collects pointers to sections,
 * fixed ones first and then those made from the inputs, and prompt::join_sections turns them into
 * text, so the order of the pushes is the order in the prompt. The dynamic sections hold
 * references to the caller's data and do their formatting in render, with the helpers here for
 * lists, file counts and folder walks. The inputs and the section objects must therefore stay
 * alive until the join has returned.
 */
#include "agent/system_prompt.hpp"

#include <array>
#include <cstdint>

#include "agent/prompt.hpp"
#include "agent/prompt_texts.hpp"

namespace quorvel::assistant {

namespace {

// The lines joined by single line breaks, or "(none)" when there are none.
template <class Item, class Line>
std::string list_or_none(const std::vector<Item>& items, Line line) {
  if (items.empty()) return "(none)";
  std::string out;
  for (const auto& item : items) {
    // The break goes in front of an item, and only once something has been written, so the list
    // neither starts nor ends with one and the caller sets the spacing around it.
    if (!out.empty()) out.push_back('\n');
    line(out, item);
  }
  return out;
}

// The count decides the wording: 0 gives "no files", 1 gives "1 file" and 250 gives "250 files".
std::string file_count(std::uint64_t count) {
  if (count == 0) return "no files";
  if (count == 1) return "1 file";
  return std::to_string(count) + " files";
}

// Writes one folder as a list item with its paths indented beneath. An empty walk gives just the
// heading, "- /home/m/empty, no files:".
void folder_lines(std::string& out, const KnownFolder& folder) {
  out.append("- ").append(folder.path).append(", ").append(file_count(folder.walk.count)).append(":");
  // The rest is counted from this capped number, not from the length of the path list, so paths
  // cut off here are still reported as more.
  std::size_t listed = std::min(folder.walk.paths.size(), knowledge::walk_paths);
  for (std::size_t i = 0; i < listed; ++i) out.append("\n  - ").append(folder.walk.paths[i]);
  // The test also keeps the unsigned subtraction from wrapping. With 250 files counted and 100
  // listed, the last line says "and 150 more"; with 3 of 3 there is no such line.
  if (folder.walk.count > listed) {
    out.append("\n  - and ").append(std::to_string(folder.walk.count - listed)).append(" more: find them with Glob");
  }
}

// Keeps a reference to the member's text, so the string must outlive the section.
class Instructions final : public prompt::Section {
 public:
  explicit Instructions(const std::string& text) : text_(text) {}
  std::string render() const override {
    std::string body(texts::instructions);
    body.append("\n\n").append(text_);
    return prompt::titled_data("The user's instructions", body);
  }

 private:
  const std::string& text_;
};

// Puts the scratch path in place of each "{scratch}" mark. The view is shortened past a mark once
// it is handled, so inserted text is not searched again, even if the path itself held the mark.
std::string with_scratch(std::string_view text, const std::string& scratch) {
  static constexpr std::string_view mark = "{scratch}";
  std::string out;
  for (auto at = text.find(mark); at != std::string_view::npos; at = text.find(mark)) {
    out.append(text.substr(0, at)).append(scratch);
    text.remove_prefix(at + mark.size());
  }
  // What follows the last mark, or the whole text when it has none.
  out.append(text);
  return out;
}

class Repositories final : public prompt::Section {
 public:
  explicit Repositories(const std::vector<core::github::Repository>& listed) : listed_(listed) {}
  std::string render() const override {
    std::string body(texts::repositories);
    body.append("\n\n");
    for (std::size_t i = 0; i < listed_.size(); ++i) {
      const auto& repository = listed_[i];
      if (i > 0) body.push_back('\n');
      body.append("- **").append(repository.owner).append("/").append(repository.name).append("**: ");
      body.append(repository.description);
      // Just the context is shortened; the description goes in whole.
      if (repository.context) body.append(" ").append(prompt::shorten(*repository.context));
    }
    return prompt::titled_data("The org's GitHub repositories", body);
  }

 private:
  const std::vector<core::github::Repository>& listed_;
};

}  // namespace

}  // namespace quorvel::assistant

namespace quorvel::prompt {

// All three lists keep their heading when empty and show "(none)", so a member with links alone
// still gets the lines about files and folders.
std::string Knowledge::render() const {
  std::string body(assistant::texts::known);
  body.append("\n\nFiles they uploaded, in your working folder:\n");
  body.append(assistant::list_or_none(view_.files, [](std::string& out, const std::string& name) {
    out.append("- files/").append(name);
  }));
  body.append("\n\nPages they linked to, saved in your working folder:\n");
  body.append(assistant::list_or_none(view_.links, [](std::string& out, const core::knowledge::Link& link) {
    out.append("- links/").append(link.file).append(": ");
    // With a title the line reads "- links/l1.md: Our manifesto, from" and the address; without
    // one, "from" follows the colon directly.
    if (link.title) out.append(*link.title).append(", ");
    out.append("from ").append(link.url);
  }));
  body.append("\n\nTheir own folders:\n");
  body.append(assistant::list_or_none(view_.folders, assistant::folder_lines));
  return titled_data("What you know about the user", body);
}

// The scratch folder alone decides which text about scripts is used. The "with scripts" note
// follows each skill's own flag, so the two are independent.
std::string Skills::render() const {
  std::string body(assistant::texts::skills);
  body.append("\n\n");
  if (run_.scratch) {
    body.append(assistant::with_scratch(assistant::texts::scripts, run_.scratch->string()));
  } else {
    body.append(assistant::texts::no_scripts);
  }
  body.append("\n\n");
  for (std::size_t i = 0; i < run_.skills.size(); ++i) {
    const auto& skill = run_.skills[i];
    if (i > 0) body.push_back('\n');
    body.append("- **").append(skill.name).append("** (").append(skill.skill_md.string());
    if (skill.scripts) body.append(", with scripts");
    body.append("): ").append(skill.description);
  }
  return titled_data("Skills", body);
}

}  // namespace quorvel::prompt

namespace quorvel::assistant {

std::string system_prompt(const PromptInputs& inputs) {
  const std::array<prompt::Fixed, 12> fixed = {
      prompt::Fixed(texts::opening),
      prompt::Fixed("How you work", texts::how_you_work),
      prompt::Fixed("Notes about leads", texts::lead_notes),
      prompt::Fixed("Revising a proposal", texts::revising),
      prompt::Fixed("Writing for the org or the user", texts::writing),
      prompt::Fixed("The org's posts", texts::posts),
      prompt::Fixed("Work: the org's issues and projects", texts::work),
      prompt::Fixed("Setting up a strategy", texts::strategy),
      prompt::Fixed("What the app knows about the user", texts::app_knows),
      prompt::Fixed("The org's skills", texts::org_skills),
      prompt::Fixed("The page open in the user's browser", texts::browser_page),
      prompt::Fixed("Output rules", texts::output),
  };
  std::vector<const prompt::Section*> sections;
  sections.reserve(fixed.size() + 4);
  for (const auto& section : fixed) sections.push_back(&section);

  // Declared out here, not inside the conditions below, because the list holds bare pointers: a
  // section local to its condition would be gone before the join reads it.
  std::optional<Instructions> instructions;
  std::optional<prompt::Knowledge> known;
  std::optional<prompt::Skills> skills;
  std::optional<Repositories> repositories;
  // emplace returns a reference to the section now inside the optional, and its address goes into
  // the list. The test is for presence, so an empty string counts.
  if (inputs.instructions) sections.push_back(&instructions.emplace(*inputs.instructions));
  if (!inputs.knowledge.empty()) sections.push_back(&known.emplace(inputs.knowledge));
  if (!inputs.skills.skills.empty()) sections.push_back(&skills.emplace(inputs.skills));
  if (!inputs.repositories.empty()) sections.push_back(&repositories.emplace(inputs.repositories));
  return prompt::join_sections(sections);
}

std::string_view github_skill() { return texts::github_skill; }

}  // namespace quorvel::assistant
