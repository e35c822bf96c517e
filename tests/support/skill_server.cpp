/*
 * Makes skills for tests, both as zip archives and as JSON records, and sets the fake server's
 * routes that serve them. The id and version in a record form the route of its archive, so the
 * record that is listed and the one passed to archive must agree on both.
 */
#include "support/skill_server.hpp"

#include "skills/archive.hpp"

namespace quorvel::testing {

using json = nlohmann::ordered_json;

std::string skill_md(const std::string& name, const std::string& body) {
  return "---\nname: " + name + "\ndescription: What " + name + " does.\n---\n\n" + body + "\n";
}

std::string skill_archive(const std::string& name, const std::vector<ArchiveFile>& more) {
  // SKILL.md is always put in, so more holds only the files beside it. A set that check or zip
  // refuses throws, which stops the test at its faulty input.
  std::vector<skills::UnpackedFile> files{{"SKILL.md", skill_md(name), false}};
  for (const auto& file : more) files.push_back({file.path, file.bytes, file.executable});
  auto checked = skills::check(std::move(files));
  if (!checked) throw std::runtime_error("the test's skill is no skill: " + checked.error().message);
  auto zipped = skills::zip(checked->files);
  if (!zipped) throw std::runtime_error("the test's skill can't be zipped: " + zipped.error().message);
  return std::move(zipped).value();
}

json skill_record(const std::string& name, const std::string& version, bool enabled) {
  return json{{"id", "id-" + name},       {"name", name},         {"description", "What " + name + " does."},
              {"license", nullptr},       {"compatibility", nullptr}, {"source", "written"},
              {"sourceUrl", nullptr},     {"enabled", enabled},   {"scripts", false},
              {"version", version},       {"bytes", 100},         {"createdBy", "u1"},
              {"updatedBy", "u1"},        {"createdAt", 1},       {"updatedAt", 2}};
}

void SkillServer::list(const std::vector<json>& skills) {
  fake_.route("GET", path("/skills"), Reply::json(200, json{{"skills", skills}}.dump()));
}

// A record named "a" at version "v1" has the id "id-a" and gives path("/skills/id-a/versions/v1").
std::string SkillServer::archive_path(const json& skill) const {
  return path("/skills/" + skill["id"].get<std::string>() + "/versions/" + skill["version"].get<std::string>());
}

void SkillServer::archive(const json& skill, std::vector<Reply> replies) {
  fake_.route("GET", archive_path(skill), std::move(replies));
}

// The braces make a list of one reply, which picks the overload above.
void SkillServer::archive(const json& skill, std::string bytes) { archive(skill, {zip(std::move(bytes))}); }

Reply SkillServer::zip(std::string bytes, std::string hold) {
  Reply reply{200, std::move(bytes), {{"content-type", "application/zip"}}};
  reply.hold = std::move(hold);
  return reply;
}

}  // namespace quorvel::testing
