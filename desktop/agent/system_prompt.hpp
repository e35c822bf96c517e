#pragma once
// The assistant's system prompt, written afresh for every answer: who the agent is and how it uses
// the app's tools (twelve fixed sections), then what is particular to this member and organisation
// (their instructions, their material, the skills, the repositories), each only when there is some.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/prompt.hpp"
#include "core/github.hpp"
#include "core/knowledge.hpp"
#include "knowledge/walk.hpp"
#include "skills/store.hpp"

namespace quorvel::assistant {

// One of the member's folders that exists, with the start of its walk.
struct KnownFolder {
  std::string path;
  knowledge::Walk walk;  // up to 100 paths listed, every file counted
};

// What the agent is told it knows about the member.
struct KnowledgeView {
  std::vector<std::string> files;                // names in the working folder's "files", sorted
  std::vector<core::knowledge::Link> links;      // the kept links, each saved under "links"
  std::vector<KnownFolder> folders;              // in the store's order

  bool empty() const { return files.empty() && links.empty() && folders.empty(); }
};

// The data of one answer that the dynamic sections show.
struct PromptInputs {
  std::optional<std::string> instructions;  // the member's; an empty text still makes its section
  KnowledgeView knowledge;
  skills::RunSkills skills;  // the agent's skills, with the scratch folder when scripts may run
  std::vector<core::github::Repository> repositories;
};

std::string system_prompt(const PromptInputs& inputs);

// The built-in GitHub skill's SKILL.md, written into the mirror's ".bundled/github" when the
// organisation lists repositories.
std::string_view github_skill();

}  // namespace quorvel::assistant

namespace quorvel::prompt {

// "What you know about the user": how to use the member's material, and its three lists.
class Knowledge final : public Section {
 public:
  explicit Knowledge(const assistant::KnowledgeView& view) : view_(view) {}
  std::string render() const override;

 private:
  const assistant::KnowledgeView& view_;
};

// "Skills": how to follow a skill, whether its scripts may run, and the skills one a line.
class Skills final : public Section {
 public:
  explicit Skills(const skills::RunSkills& run) : run_(run) {}
  std::string render() const override;

 private:
  const skills::RunSkills& run_;
};

}  // namespace quorvel::prompt
