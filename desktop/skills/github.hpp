#pragma once
// A skill brought in from a folder of a public GitHub repository: the reading of the folder's
// address as a browser shows it, the download of the repository's archive with a client of its own,
// and the folder's files taken out of it. Addresses are read against the built-in GitHub host; the
// archive comes from the configured origin, which a development build may point at a fake.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "knowledge/asker.hpp"
#include "runtime/asio.hpp"
#include "skills/archive.hpp"
#include "skills/paths.hpp"

namespace quorvel::skills::github {

using knowledge::Asker;

inline constexpr std::size_t largest_archive = 104'857'600;
inline constexpr long most_redirects = 10;

// What an address names, each part percent-decoded.
struct Address {
  std::string owner;
  std::string repository;  // without a trailing ".git"
  std::string ref;         // "HEAD" when the address names none
  std::string path;        // the folder inside the repository; empty for its top

  // The folder's address on GitHub's web host, its parts as they are: the skill's `sourceUrl`.
  std::string label() const;
};

// GitHub's web host, the built-in origin's ("github.com").
std::string_view web_host();

// The address of a skill's folder, trimmed and given "https://" when it names no scheme; else
// "{} is no GitHub repository's address: copy the skill's folder's from GitHub, like …".
quorvel::core::Result<Address> read_address(std::string_view text);

// The repository's archive at the ref under the origin, each part encoded as one path segment.
std::string archive_url(const Address& address, std::string_view origin);

// Downloads the archive once: at most 10 redirects, over http and https, 120 seconds in all, at most
// 100 MiB. For the assistant, a connection to a host other than the origin's must reach a public
// address. Fails with GitHub's sentences.
Task<std::string> download(const Address& address, std::string origin, Asker asker);

// The files of the address's folder in the archive, paths inside the folder; directories, links and
// junk left out.
quorvel::core::Result<std::vector<UnpackedFile>> folder_files(std::string_view archive, const Address& address);

// A checked skill from GitHub, and the folder's address it came from.
struct Fetched {
  UnpackedSkill skill;
  std::string label;
};

// The whole import up to the checked skill: every failure is "{address} makes no skill: {why}".
Task<Fetched> fetch_skill(std::string address, std::string origin, Asker asker);

namespace testing {

// For tests only, process-wide: names answered without DNS ("host:port:address", as libcurl's
// resolve list). While it is set, no download connects to an address off this computer.
void set_resolve(std::optional<std::vector<std::string>> resolve);

}  // namespace testing

}  // namespace quorvel::skills::github
