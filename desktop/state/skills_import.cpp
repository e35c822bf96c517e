// The skills brought in from outside: a GitHub folder, or a file the member adds.

#include <utility>

#include "core/texts.hpp"
#include "skills/github.hpp"
#include "skills/sentences.hpp"
#include "state/shared.hpp"
#include "state/skills.hpp"

namespace quorvel::state {

namespace records = quorvel::core::skills;
namespace sentences = quorvel::skills::sentences;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::skills::UnpackedFile;
using quorvel::skills::UnpackedSkill;

namespace {

// A SKILL.md alone, or a ZIP of the skill's folder whatever its name says; nothing else.
Result<UnpackedSkill> skill_in_file(const std::string& name, std::string bytes) {
  // The extension is what follows the last dot, lower-cased, so Guide.MD gives md. A name without
  // a dot gives none, and the bytes alone decide.
  auto dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : core::ascii_lowered(name.substr(dot + 1));
  // Tested before the bytes: whatever a .md file holds is taken as the text of SKILL.md, and its
  // own name is dropped.
  if (extension == "md" || extension == "markdown")
    return quorvel::skills::check({UnpackedFile{"SKILL.md", std::move(bytes), false}});
  if (bytes.size() >= 4 && bytes.starts_with(std::string_view("PK\x03\x04", 4))) return quorvel::skills::unzip(bytes);
  return fail(sentences::not_a_skill_file(name));
}

}  // namespace

Task<records::Skill> Skills::import_skill(std::string address) {
  // Asks as the window, so the limit on the assistant's downloads is not applied here.
  return import_skill_for(knowledge::Asker::window, std::move(address));
}

Task<records::Skill> Skills::import_skill_for(knowledge::Asker asker, std::string address) {
  // A failed fetch returns its error at once and nothing is saved.
  QV_CO_TRY(auto fetched, co_await quorvel::skills::github::fetch_skill(std::move(address), shared_.github_origin, asker));
  co_return co_await save(std::move(fetched.skill), records::Source::github, std::move(fetched.label));
}

Result<void> Skills::check_file_size(const std::string& name, std::uint64_t size) {
  // A file of exactly largest_file, 104,857,600 bytes, still passes.
  if (size > largest_file) return fail(sentences::makes_no_skill(name, sentences::file_too_big));
  return Result<void>();
}

Task<records::Skill> Skills::add_file(std::string name, std::string bytes) {
  // Runs before the bytes are moved on and unpacked.
  QV_CO_CHECK(check_file_size(name, bytes.size()));
  auto skill = skill_in_file(name, std::move(bytes));
  // Puts the file's name before the reason, whether the file was of no known kind or its content
  // was refused.
  if (!skill) co_return fail(sentences::makes_no_skill(name, skill.error().message));
  co_return co_await save(std::move(skill).value(), records::Source::upload, std::nullopt);
}

}  // namespace quorvel::state
