/*
 * Builds the catalogue of skill tools, each entry joining a name, the text the assistant reads and
 * the code that runs. Most entries hand the fields of an argument record straight to a method of
 * state::Skills, found through the server's state. create_skill is the exception: it first renders
 * its three fields into a SKILL.md, then saves that text through write_skill. Rules on who may
 * change a skill appear here only as description text.
 */
#include "mcp/skills.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "skills/frontmatter.hpp"
#include "state/skills.hpp"

namespace quorvel::mcp {

namespace skills {

// One line for each record that the header declares with QV_JSON, in the same namespace as there;
// a new argument record needs its line in both places.
QV_JSON_DEFINE(SkillArgs)
QV_JSON_DEFINE(SkillFileArgs)
QV_JSON_DEFINE(CreateSkillArgs)
QV_JSON_DEFINE(UpdateSkillArgs)
QV_JSON_DEFINE(ImportSkillArgs)
QV_JSON_DEFINE(EnableSkillArgs)

}  // namespace skills

namespace {

using namespace skills;
using core::skills::Skill;

// Looked up again on each call, so no tool keeps a reference to the service between calls.
state::Skills& skills_of(Server& server) { return server.state()->service<state::Skills>(); }

// The skill's name reaches the use-case only inside the SKILL.md written from the three fields.
Task<Skill> create_skill(Server& server, CreateSkillArgs args) {
  // `args` is taken by value, so it lives in the coroutine and its strings can be moved out. The
  // two empty optionals are frontmatter fields that CreateSkillArgs has no value for. The
  // namespace is written in full because a plain `skills` would find mcp::skills, the argument
  // records, first.
  quorvel::skills::SkillMd md{{std::move(args.name), std::move(args.description), std::nullopt, std::nullopt},
                              std::move(args.instructions)};
  co_return co_await skills_of(server).write_skill(quorvel::skills::frontmatter::render(md));
}

}  // namespace

// In call<...>, the method comes first and then the sources of its arguments, in the order the
// method takes them. For read_skill_file and update_skill both fields are strings, so the types
// would not reveal a swap. import_skill passes a fixed Asker::assistant, which the caller
// therefore cannot choose. The descriptions send the assistant from one tool to another by name
// (use_skill, update_skill, set_skill_enabled), so renaming a tool means changing those texts too.
Router skills_tool_router() {
  return Router{
      tool("list_skills",
           "The org's skills, by name, on and off: each teaches you one kind of task, in a SKILL.md with the files it "
           "points to. Each has its `name`, its `description` (what it does and when to use it), `enabled` (whether you "
           "use it), `compatibility` (what it needs to run) and where it came from (`source`: upload, github or "
           "written; `sourceUrl`). Read one with use_skill.",
           call<&state::Skills::skills>, as<core::skills::Skills>),
      tool("use_skill",
           "Opens one of the org's skills by its name, to follow it: its SKILL.md whole (`text`: its frontmatter, then "
           "its instructions), its other files by path (`files`, read one with read_skill_file), and `folder`, where "
           "this computer unpacked it, when it is on. Use it when a task matches the skill's description, before you "
           "start, and follow it.",
           call<&state::Skills::skill, &SkillArgs::name>),
      tool("read_skill_file",
           "Reads one file of one of the org's skills, as text, by its path inside the skill (as use_skill lists them): "
           "a reference, a template, an example, a script to learn what it does. Up to 256 KB; only text.",
           call<&state::Skills::read_skill_file, &SkillFileArgs::name, &SkillFileArgs::path>,
           as<core::skills::SkillText>),
      tool("create_skill",
           "Teaches you a new skill, for the whole org, when the user asks: its `name`, its `description` (what it does "
           "and when to use it, which decides when it is used: say both), and its `instructions` in Markdown. Its "
           "SKILL.md is written for it. A skill of that name already is saved anew, its other files dropped: change one "
           "with update_skill instead. Returns the skill, turned on.",
           &create_skill),
      tool("update_skill",
           "Rewrites one of the org's skills' SKILL.md, when the user asks: `text` is the whole new file, its "
           "frontmatter (`---`, `name:`, `description:`, `---`) then its instructions; start from its current one "
           "(use_skill) and change only what was asked. Its other files stay; a new name renames it. Only whoever added "
           "a skill, or an admin, can. Returns the skill.",
           call<&state::Skills::edit_skill, &UpdateSkillArgs::name, &UpdateSkillArgs::text>),
      tool("import_skill",
           "Adds a skill from a folder of a public GitHub repository, by its address "
           "(\"https://github.com/veskand/skills/tree/main/brand-carousel\"), when the user asks: its SKILL.md and "
           "every file in the folder. A skill of that name already is saved anew from it: fetch one again to update "
           "it. Returns the skill, turned on.",
           call<&state::Skills::import_skill_for, fixed<knowledge::Asker::assistant>, &ImportSkillArgs::address>),
      tool("set_skill_enabled",
           "Turns one of the org's skills on (you, and the proposals' writer, use it) or off (kept, unused), for the "
           "whole org, when the user asks. Only whoever added it, or an admin, can. Returns the skill.",
           call<&state::Skills::enable_skill, &EnableSkillArgs::name, &EnableSkillArgs::enabled>),
      tool("remove_skill",
           "Removes one of the org's skills, its files with it, for the whole org. Only when the user asks; only "
           "whoever added it, or an admin, can. To stop using one without losing it, turn it off (set_skill_enabled) "
           "instead.",
           call<&state::Skills::remove_skill, &SkillArgs::name>, then<&was_removed>),
  };
}

}  // namespace quorvel::mcp
