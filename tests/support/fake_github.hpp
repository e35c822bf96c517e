#pragma once
// A stand-in for GitHub's web host as the skill import meets it: a second fake server that answers
// a repository's archive address with a redirect to the download host's path, as GitHub does, and
// serves the archive there; answers can also be cut short or refused.
//
//   FakeGithub github;
//   github.serve("someone", "tools", "main", repository_zip("tools-main", {{"SKILL.md", text}}));
//   // GET {origin}/someone/tools/archive/main.zip → 302 → {origin}/codeload/someone/tools/zip/main

#include <string>
#include <string_view>
#include <vector>

#include "support/fake_api.hpp"
#include "support/update_host.hpp"

namespace quorvel::testing {

class FakeGithub {
 public:
  std::string origin() const { return server_.origin(); }
  FakeApi& server() { return server_; }

  // The path of a repository's archive at a ref, as the import asks for it.
  static std::string archive_path(std::string_view owner, std::string_view repository, std::string_view ref);
  // Where GitHub's redirect sends that download.
  static std::string download_path(std::string_view owner, std::string_view repository, std::string_view ref);

  // The archive behind a redirect.
  void serve(std::string_view owner, std::string_view repository, std::string_view ref, std::string zip);
  // The archive address answers this instead (a refusal, a cut body, a redirect elsewhere).
  void answer(std::string_view owner, std::string_view repository, std::string_view ref, Reply reply);
  // How many times the archive address was asked for.
  std::size_t asked(std::string_view owner, std::string_view repository, std::string_view ref) const;

 private:
  FakeApi server_;
};

// A redirect to the location given.
Reply redirect_to(std::string location, unsigned status = 302);

// A repository archive as GitHub makes it: every entry under the top folder "{repository}-{ref}/".
std::string repository_zip(std::string_view top, const std::vector<PackageFile>& entries);

}  // namespace quorvel::testing
