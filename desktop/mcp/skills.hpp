/*
 * Declares the argument records of the skill tools and the function that builds their router. Each
 * record pairs plain fields with a describe() that gives every field its JSON key and the text
 * shown to the caller. The keys are string literals, so renaming a C++ member leaves the key that
 * callers send unchanged.
 */
#pragma once
// The skill tools: how the assistant lists, opens, reads, writes, imports, switches and removes the
// org's skills, each through the same use-case as the page's skill commands.

#include <string>

#include "core/json/record.hpp"

namespace quorvel::mcp {

// Declared only, which is enough for a return type; code that calls skills_tool_router() needs
// mcp/router.hpp as well.
class Router;

namespace skills {

namespace json = quorvel::core::json;

// Used where a record has another field beside the name; SkillArgs writes its own text, with an
// example.
inline constexpr std::string_view skill_name_description = "The skill's name, from list_skills.";

// Serves both use_skill and remove_skill, so its wording has to suit opening a skill as well as
// deleting one.
struct SkillArgs {
  std::string name;
  static constexpr auto describe() {
    return json::record<SkillArgs>(
               "", json::field<&SkillArgs::name>("name", R"(The skill's name, from list_skills: "brand-carousel".)"))
        .closed();
  }
};
QV_JSON(SkillArgs);

struct SkillFileArgs {
  std::string name;
  std::string path;
  static constexpr auto describe() {
    return json::record<SkillFileArgs>(
               "", json::field<&SkillFileArgs::name>("name", skill_name_description),
               json::field<&SkillFileArgs::path>(
                   "path", R"(The file's path inside the skill, as use_skill lists it: "references/colours.md".)"))
        .closed();
  }
};
QV_JSON(SkillFileArgs);

// The lengths and allowed letters are told to the caller in the descriptions; the fields
// themselves are plain strings.
struct CreateSkillArgs {
  std::string name;
  std::string description;
  std::string instructions;
  static constexpr auto describe() {
    // Neighbouring literals join into one text. The raw pieces hold the quotation marks, and the
    // line breaks sit in ordinary ones because a raw literal would keep \n as two characters.
    return json::record<CreateSkillArgs>(
               "",
               json::field<&CreateSkillArgs::name>(
                   "name", R"(Its name: lower-case letters, digits and single hyphens, at most 64, "brand-carousel".)"),
               json::field<&CreateSkillArgs::description>(
                   "description",
                   "What it does and when to use it, at most 1,024 characters, which decides when it is\n"
                   R"(used: "Lays out a LinkedIn carousel in the org's brand. Use when asked for a carousel,)"
                   "\n"
                   R"(slides or a document post.")"),
               json::field<&CreateSkillArgs::instructions>(
                   "instructions", "Its instructions, in Markdown: the steps, the rules, examples of what good looks like."))
        .closed();
  }
};
QV_JSON(CreateSkillArgs);

// `name` finds the skill as it is called now, while the frontmatter in `text` may carry a new
// name.
struct UpdateSkillArgs {
  std::string name;
  std::string text;
  static constexpr auto describe() {
    return json::record<UpdateSkillArgs>(
               "", json::field<&UpdateSkillArgs::name>("name", skill_name_description),
               json::field<&UpdateSkillArgs::text>(
                   "text", "Its whole new SKILL.md: the frontmatter (`---`, `name:`, `description:`, `---`), then\n"
                           "its instructions. Start from its current one (use_skill's `text`)."))
        .closed();
  }
};
QV_JSON(UpdateSkillArgs);

struct ImportSkillArgs {
  std::string address;
  static constexpr auto describe() {
    return json::record<ImportSkillArgs>(
               "", json::field<&ImportSkillArgs::address>(
                       "address", "The address of a skill's folder in a public GitHub repository, as the browser shows it:\n"
                                  R"("https://github.com/veskand/skills/tree/main/brand-carousel".)"))
        .closed();
  }
};
QV_JSON(ImportSkillArgs);

struct EnableSkillArgs {
  std::string name;
  // The state wanted, not a toggle, so repeating a call asks for the same result. Unlike the
  // strings, a bool has no value of its own until given one, hence the initialiser.
  bool enabled = false;
  static constexpr auto describe() {
    return json::record<EnableSkillArgs>(
               "", json::field<&EnableSkillArgs::name>("name", skill_name_description),
               json::field<&EnableSkillArgs::enabled>("enabled", "true to use it, false to keep it unused."))
        .closed();
  }
};
QV_JSON(EnableSkillArgs);

}  // namespace skills

// The skill tools' catalogue.
Router skills_tool_router();

}  // namespace quorvel::mcp
