/*
 * Registers the skill commands and defines the two that take a file, one sent by the page and one
 * chosen in a dialog. Both check the file's size before they take or read its bytes, then hand
 * name and bytes to the same add_file, so what counts as a skill is decided in one place.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "commands/files.hpp"
#include "commands/registry.hpp"
#include "state/skills.hpp"
#include "storage/file_system.hpp"
#include "text/utf8.hpp"

namespace quorvel::commands {

namespace {

using quorvel::core::fail;
using quorvel::core::skills::Skill;

Task<Skill> add_skill_bytes(std::shared_ptr<AppState> state, RawCall call) {
  QV_CO_TRY(auto described, described_file(call));
  // This has to come before sent_file: an upload declared one byte over the limit is refused for
  // its size even when only its first part has arrived.
  QV_CO_CHECK(quorvel::state::Skills::check_file_size(described.name, sent_size(call)));
  QV_CO_TRY(auto file, sent_file(call));
  co_return co_await state->service<state::Skills>().add_file(std::move(file.name), std::move(file.bytes));
}

// The file dialog, then the chosen file added; closed, it answers null and adds nothing.
Task<std::optional<Skill>> pick_skill(std::shared_ptr<AppState> state) {
  if (!state->app) co_return std::nullopt;
  // Patterns are made blind to case, so "*.zip" becomes "*.[zZ][iI][pP]" and a file called
  // Notes.Md can be picked too.
  OpenDialog dialog{"Add a skill",
                    {{"Skills", {case_blind_pattern("*.zip"), case_blind_pattern("*.skill"), case_blind_pattern("*.md")}}},
                    false,
                    false};
  auto chosen = co_await state->app->choose(std::move(dialog));
  if (!chosen || chosen->empty()) co_return std::nullopt;
  auto& entry = chosen->front();
  // An entry can itself be an error, for a choice that is no path on the disk, so it is tested
  // before it is dereferenced.
  if (!entry) co_return fail("could not use that file: " + entry.error().message);
  const std::filesystem::path& path = *entry;
  std::string name = path.filename().string();
  // A path that ends in a separator has an empty filename, and a name that isn't UTF-8 is refused
  // before it goes any further.
  if (name.empty() || !utf8::is_valid(name)) co_return fail(path.string() + " isn't a file");
  // A file whose size can't be told is left to the read, which says why.
  std::error_code unsized;
  const auto size = std::filesystem::file_size(path, unsized);
  if (!unsized) {
    QV_CO_CHECK(quorvel::state::Skills::check_file_size(name, size));
  }
  auto bytes = file_system::read_file(path);
  if (!bytes) co_return fail(name + " can't be read: " + bytes.error().message());
  QV_CO_TRY(auto skill, co_await state->service<state::Skills>().add_file(std::move(name), std::move(bytes).value()));
  co_return std::optional(std::move(skill));
}

}  // namespace

void register_skills_commands(Registry& r) {
  r.add<"skills">(&state::Skills::skills);
  r.add<"skill">(&state::Skills::skill);
  r.add<"read_skill_file">(&state::Skills::read_skill_file);
  r.add<"enable_skill">(&state::Skills::enable_skill);
  r.add<"remove_skill">(&state::Skills::remove_skill);
  r.add<"write_skill">(&state::Skills::write_skill);
  r.add<"edit_skill">(&state::Skills::edit_skill);
  r.add<"import_skill">(&state::Skills::import_skill);
  r.add<"add_skill_bytes">(&add_skill_bytes);
  r.add<"pick_skill">(&pick_skill);
}

}  // namespace quorvel::commands
