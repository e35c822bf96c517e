/*
 * Zips a checked skill, refuses it when the archive is too large, and posts it with its details in
 * the query. A failure to zip or an oversized archive ends the task before any request.
 */
#include "skills/upload.hpp"

#include <utility>

#include "transport/api.hpp"
#include "remote/skills.hpp"
#include "skills/sentences.hpp"

namespace quorvel::skills {

namespace {

// 20 x 1024 x 1024 bytes; an archive of exactly this size still passes.
constexpr std::size_t max_zipped = 20'971'520;

}  // namespace

// The parameters taken by reference are not copied into the coroutine, so the caller must keep
// them alive until the task ends.
Task<core::skills::Skill> upload(const cloud::Scope& scope, const core::skills::Skill* existing,
                                 const UnpackedSkill& skill, core::skills::Source source,
                                 const std::optional<std::string>& source_url) {
  auto archive = zip(skill.files);
  if (!archive) co_return quorvel::core::fail(sentences::not_zipped(archive.error().message));
  if (archive->size() > max_zipped) co_return quorvel::core::fail(sentences::too_big_zipped(skill.md.frontmatter.name));
  const auto& md = skill.md.frontmatter;
  // A null existing posts to /skills and makes a new skill; otherwise the id, encoded as one path
  // segment, leads to its versions.
  const std::string path =
      remote::path_with_query(existing ? "/skills/" + remote::encode(existing->id) + "/versions" : "/skills",
                              {{"name", md.name},
                               {"description", md.description},
                               {"license", md.license},
                               {"compatibility", md.compatibility},
                               {"source", std::string(core::json::to_word(source))},
                               {"sourceUrl", source_url},
                               {"scripts", holds_scripts(skill.files) ? "true" : "false"}});
  co_return co_await remote::skills::post_archive(scope, path, std::move(archive).value());
}

}  // namespace quorvel::skills
