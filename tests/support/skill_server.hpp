#pragma once
// The API server's skills as the fake API server serves them: the list, the archive of each version,
// and the records and archives a test builds, for the tests of the mirror and the skill use-cases.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"

namespace quorvel::testing {

// One file of an archive a test builds.
struct ArchiveFile {
  std::string path;
  std::string bytes;
  bool executable = false;
  friend bool operator==(const ArchiveFile&, const ArchiveFile&) = default;
};

// A SKILL.md naming the skill, with a one-line description and body.
std::string skill_md(const std::string& name, const std::string& body = "Use it well.");

// A checked skill's archive as the application writes one: SKILL.md for the name first, then the
// other files.
std::string skill_archive(const std::string& name, const std::vector<ArchiveFile>& more = {});

// A Skill record as the server answers it; the id is "id-" and the name.
nlohmann::ordered_json skill_record(const std::string& name, const std::string& version, bool enabled = true);

class SkillServer {
 public:
  SkillServer(FakeApi& fake, std::string org) : fake_(fake), org_(std::move(org)) {}

  std::string path(const std::string& rest) const { return "/v1/orgs/" + org_ + rest; }
  // GET /skills answers these records.
  void list(const std::vector<nlohmann::ordered_json>& skills);
  // GET of the version's archive answers these replies.
  void archive(const nlohmann::ordered_json& skill, std::vector<Reply> replies);
  void archive(const nlohmann::ordered_json& skill, std::string bytes);
  std::string archive_path(const nlohmann::ordered_json& skill) const;
  static Reply zip(std::string bytes, std::string hold = "");

 private:
  FakeApi& fake_;
  std::string org_;
};

}  // namespace quorvel::testing
