/*
 * Reads and changes the organisation's skills, which live on the server and are partly mirrored in
 * a local folder. Calls start from a skill's name, so most methods first take the scope, then look
 * the name up in the server's list to get the id. Contents come as an archive that is unpacked in
 * memory, except that read_skill_file tries the mirror first. New or edited text is checked as a
 * complete skill before it is uploaded, and successful changes announce the skills topic.
 */
#include "state/skills.hpp"

#include <utility>

#include "transport/cloud.hpp"
#include "core/texts.hpp"
#include "remote/skills.hpp"
#include "skills/paths.hpp"
#include "skills/sentences.hpp"
#include "skills/store.hpp"
#include "skills/upload.hpp"
#include "state/shared.hpp"
#include "storage/file_system.hpp"
#include "text/utf8.hpp"

namespace quorvel::state {

namespace fs = std::filesystem;
namespace records = quorvel::core::skills;
namespace sentences = quorvel::skills::sentences;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;
using quorvel::skills::UnpackedFile;
using quorvel::skills::UnpackedSkill;

namespace {

constexpr std::size_t readable_bytes = 262'144;  // a file read as text is at most 256 KiB

// The pointer leads into the given skill and is valid only while that skill lives unchanged; null
// means that no file has exactly this path.
const UnpackedFile* file_at(const UnpackedSkill& skill, std::string_view path) {
  for (const auto& file : skill.files)
    if (file.path == path) return &file;
  return nullptr;
}

Result<std::string> as_text(std::string bytes, std::string_view path) {
  // The size is tested before the encoding, so a huge file is refused without being scanned.
  // Exactly 262,144 bytes still pass.
  if (bytes.size() > readable_bytes) return fail(sentences::too_big_to_read(path));
  if (!utf8::is_valid(bytes)) return fail(sentences::not_text(path));
  return bytes;
}

}  // namespace

// The list is fetched anew on each call, so the id and version are as fresh as the server's
// answer.
Task<records::Skill> Skills::find_skill(const cloud::Scope& scope, const std::string& name) {
  QV_CO_TRY(auto listed, co_await remote::skills::list(scope));
  for (auto& skill : listed)
    if (skill.frontmatter.name == name) co_return std::move(skill);
  co_return fail(sentences::no_skill(name));
}

Task<UnpackedSkill> Skills::current_files(const cloud::Scope& scope, const records::Skill& skill) {
  QV_CO_TRY(auto archive, co_await remote::skills::bundle(scope, skill.id, skill.version));
  // The archive is asked for by the version just listed. An empty answer, as opposed to a failed
  // call, is reported as the skill having changed in the meantime.
  if (!archive) co_return fail(sentences::changed_meanwhile(skill.frontmatter.name));
  auto unpacked = quorvel::skills::unzip(*archive);
  if (!unpacked) co_return fail(sentences::makes_no_skill(skill.frontmatter.name, unpacked.error().message));
  co_return std::move(unpacked).value();
}

Task<records::Opened> Skills::skill(std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await find_skill(scope, name));
  QV_CO_TRY(auto unpacked, co_await current_files(scope, found));
  records::Opened opened;
  // The text is converted leniently, so a stray byte does not stop the skill from opening, whereas
  // read_skill_file refuses a file that is not valid UTF-8. Without this file the text keeps its
  // default.
  if (const auto* md = file_at(unpacked, "SKILL.md")) opened.text = utf8::lossy(md->bytes);
  for (const auto& file : unpacked.files) opened.files.push_back({file.path, file.bytes.size(), file.executable});
  if (found.enabled && shared_.skills_store) {
    // The mirror is looked at as it stands; a sync may be about to replace the folder.
    std::error_code ec;
    auto folder = shared_.skills_store->folder_of(found.frontmatter.name);
    // The overload with an error code does not throw: a folder that cannot be examined counts as
    // absent and is left out of the answer.
    if (folder && fs::is_directory(*folder, ec)) opened.folder = folder->string();
  }
  // Moved only now, because the lines above still read its name and its enabled flag.
  opened.skill = std::move(found);
  co_return opened;
}

Task<std::string> Skills::read_skill_file(std::string name, std::string path) {
  // The path is checked before anything else because it is joined to the skill's name below to
  // reach a file on disk.
  QV_CO_CHECK(quorvel::skills::check_path(path));
  if (shared_.skills_store && shared_.skills_store->folder_of(name)) {
    // The sync never makes links, so one in the mirror was planted there: it is not followed, nor
    // is the read sent to the server instead.
    auto bytes = file_system::read_file_beneath(shared_.skills_store->root(), name + "/" + path);
    // The size and encoding rules apply to a mirrored file too, and their refusal is final: it
    // does not send the read to the server.
    if (bytes) co_return as_text(std::move(bytes).value(), path);
    if (bytes.error() == std::errc::too_many_symbolic_link_levels || bytes.error() == std::errc::cross_device_link)
      co_return fail(sentences::a_link(name, path));
    // Any other failure (no such file, no folder, not readable) sends the read to the server.
  }
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await find_skill(scope, name));
  QV_CO_TRY(auto unpacked, co_await current_files(scope, found));
  // The bytes can be moved out because this call owns the unpacked copy and returns right away.
  for (auto& file : unpacked.files)
    if (file.path == path) co_return as_text(std::move(file.bytes), path);
  co_return fail(sentences::holds_no(name, path));
}

Task<records::Skill> Skills::enable_skill(std::string name, bool enabled) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await find_skill(scope, name));
  QV_CO_TRY(auto changed, co_await remote::skills::set_enabled(scope, found.id, enabled));
  // An empty answer means that the skill was listed a moment ago but is gone now, so it gets the
  // same sentence as a name that was never there.
  if (!changed) co_return fail(sentences::no_skill(name));
  shared_.announce({Topic::skills});
  co_return std::move(*changed);
}

Task<void> Skills::remove_skill(std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await find_skill(scope, name));
  QV_CO_TRY(bool removed, co_await remote::skills::remove(scope, found.id));
  // If someone else removed the skill after the look-up, the answer is false; this is reported as
  // a missing skill, and nothing is announced.
  if (!removed) co_return fail(sentences::no_skill(name));
  shared_.announce({Topic::skills});
  co_return Result<void>();
}

Task<records::Skill> Skills::save(UnpackedSkill skill, records::Source source, std::optional<std::string> source_url) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::skills::list(scope));
  // This will point into the listed skills, so that list has to stay in place until the upload has
  // finished. It stays null when no skill has the name.
  const records::Skill* existing = nullptr;
  for (const auto& known : listed)
    if (known.frontmatter.name == skill.md.frontmatter.name) existing = &known;
  QV_CO_TRY(auto saved, co_await quorvel::skills::upload(scope, existing, skill, source, source_url));
  shared_.announce({Topic::skills});
  co_return saved;
}

Task<records::Skill> Skills::write_skill(std::string text) {
  // A written skill consists of this single file, not executable; its name comes from the text's
  // own front matter once the check has read it.
  std::vector<UnpackedFile> files{UnpackedFile{"SKILL.md", std::move(text), false}};
  auto checked = quorvel::skills::check(std::move(files));
  // The skill has no known name at this point, so the sentence says "it" instead.
  if (!checked) co_return fail(sentences::makes_no_skill("it", checked.error().message));
  co_return co_await save(std::move(checked).value(), records::Source::written, std::nullopt);
}

Task<records::Skill> Skills::edit_skill(std::string name, std::string text) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await find_skill(scope, name));
  QV_CO_TRY(auto current, co_await current_files(scope, found));
  // The new text takes the first place and the other current files are added after it, so editing
  // the text does not lose scripts or other attachments.
  std::vector<UnpackedFile> files{UnpackedFile{"SKILL.md", std::move(text), false}};
  // Only the top SKILL.md is replaced; one in a sub-folder is an ordinary file.
  for (auto& file : current.files)
    if (file.path != "SKILL.md") files.push_back(std::move(file));
  // The whole set is checked again, not only the text, since the upload sends all the files
  // together.
  auto checked = quorvel::skills::check(std::move(files));
  if (!checked) co_return fail(sentences::makes_no_skill(name, checked.error().message));
  // The skill found by its old name is passed as the existing one, where save would search by the
  // name in the new text. An edit that changes the name in the front matter therefore still refers
  // to the same skill, and its source and address are carried over.
  QV_CO_TRY(auto saved,
            co_await quorvel::skills::upload(scope, &found, *checked, found.source, found.source_url));
  shared_.announce({Topic::skills});
  co_return saved;
}

}  // namespace quorvel::state
