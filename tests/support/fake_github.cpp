/*
 * Sets up routes on one fake server that plays both the web host and the download host, told apart
 * only by path. The static path builders are shared by the methods that register answers and the
 * one that counts requests, so a change of path shape reaches them all.
 */
#include "support/fake_github.hpp"

namespace quorvel::testing {

std::string FakeGithub::archive_path(std::string_view owner, std::string_view repository, std::string_view ref) {
  return "/" + std::string(owner) + "/" + std::string(repository) + "/archive/" + std::string(ref) + ".zip";
}

std::string FakeGithub::download_path(std::string_view owner, std::string_view repository, std::string_view ref) {
  return "/codeload/" + std::string(owner) + "/" + std::string(repository) + "/zip/" + std::string(ref);
}

void FakeGithub::serve(std::string_view owner, std::string_view repository, std::string_view ref, std::string zip) {
  // The location is a whole address on this same server, so a client that follows it comes back to
  // the second route.
  const std::string download = download_path(owner, repository, ref);
  server_.route("GET", archive_path(owner, repository, ref), redirect_to(origin() + download));
  server_.route("GET", download, Reply{200, std::move(zip), {{"content-type", "application/zip"}}});
}

// Registers the archive address alone; the download path gets no route from here.
void FakeGithub::answer(std::string_view owner, std::string_view repository, std::string_view ref, Reply reply) {
  server_.route("GET", archive_path(owner, repository, ref), std::move(reply));
}

// Counts the first request only: following the redirect to the download path adds nothing.
std::size_t FakeGithub::asked(std::string_view owner, std::string_view repository, std::string_view ref) const {
  return server_.count("GET", archive_path(owner, repository, ref));
}

Reply redirect_to(std::string location, unsigned status) {
  return Reply{status, "", {{"location", std::move(location)}, {"content-type", "text/html"}}};
}

std::string repository_zip(std::string_view top, const std::vector<PackageFile>& entries) {
  // The top folder's own entry comes first, its name ending in a slash: "tools-main" gives
  // "tools-main/", and "SKILL.md" then becomes "tools-main/SKILL.md".
  std::vector<PackageFile> files{{std::string(top) + "/", "", 0755}};
  for (const auto& entry : entries) {
    // Copied whole so that only the name changes and the entry's other fields carry over.
    PackageFile file = entry;
    file.name = std::string(top) + "/" + entry.name;
    files.push_back(std::move(file));
  }
  return zip_of(files);
}

}  // namespace quorvel::testing
