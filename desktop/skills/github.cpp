/*
 * Turns a typed GitHub address into a checked skill in one chain: the address is read into parts,
 * the repository's archive is downloaded, the wanted folder's files are picked out of it and then
 * checked as a skill. `fetch_skill` runs the chain and puts the given address before whichever
 * failure stops it. Address parts are kept decoded, and are encoded again only for the download.
 * The one state shared between calls is the resolve list for tests, which sits behind a mutex and
 * is copied once per download.
 */
#include "skills/github.hpp"

#include <sys/socket.h>

#include <chrono>
#include <mutex>
#include <optional>

#include "config.hpp"
#include "core/links.hpp"
#include "core/texts.hpp"
#include "knowledge/fetch.hpp"
#include "transport/api.hpp"
#include "transport/client.hpp"
#include "transport/http.hpp"
#include "skills/sentences.hpp"
#include "text/percent.hpp"

namespace quorvel::skills::github {

using quorvel::core::fail;
using quorvel::core::Result;

namespace {

constexpr auto whole_request = std::chrono::seconds(120);

std::mutex seam_lock;
// Process-wide, and empty unless a test sets it. A download works on its own copy, so a later
// change does not reach one already started.
std::optional<std::vector<std::string>> seam;

std::optional<std::vector<std::string>> current_seam() {
  std::lock_guard held(seam_lock);
  return seam;
}

std::string example_address() { return "https://" + std::string(web_host()) + "/veskand/skills/tree/main/brand-carousel"; }


std::string host_of(std::string_view url) {
  auto parsed = core::links::parse_web_url(url);
  return parsed ? parsed->host : std::string();
}

}  // namespace

// The view stays valid for the rest of the program because the string behind it is static; it is
// built once, on the first call.
std::string_view web_host() {
  static const std::string host = host_of(config::github_origin);
  return host;
}

// The short form is for HEAD at the repository's top only: HEAD with the folder "a" still needs
// "/tree/HEAD/a", or the folder would be lost.
std::string Address::label() const {
  std::string out = "https://" + std::string(web_host()) + "/" + owner + "/" + repository;
  if (ref == "HEAD" && path.empty()) return out;
  out += "/tree/" + ref;
  if (!path.empty()) out += "/" + path;
  return out;
}

Result<Address> read_address(std::string_view text) {
  std::string trimmed(core::trim(text));
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed.find("://") == std::string::npos) trimmed = "https://" + trimmed;
  auto url = core::links::parse_web_url(trimmed);
  if (!url || (url->host != web_host() && url->host != "www." + std::string(web_host())) ||
      !url->path.starts_with("/"))
    return fail(sentences::no_address(text, example_address()));

  // Splitting comes before decoding, so an encoded slash stays within its part: "tree/v1%2F2"
  // gives the ref "v1/2", not a ref and a folder.
  std::vector<std::string> segments;
  std::string_view rest = std::string_view(url->path).substr(1);
  for (;;) {
    auto slash = rest.find('/');
    segments.push_back(text::percent_decode(rest.substr(0, slash)));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const std::size_t n = segments.size();
  Address address;
  if (n == 2) {
    address.ref = "HEAD";
  } else if (n >= 4 && segments[2] == "tree") {
    // The ref is taken as one segment: "tree/feature/x/skills" gives the ref "feature" and the
    // path "x/skills".
    address.ref = segments[3];
    for (std::size_t i = 4; i < n; ++i) address.path += (i > 4 ? "/" : "") + segments[i];
  } else if (n >= 5 && segments[2] == "blob") {
    address.ref = segments[3];
    // The last segment is the file itself and is left off: "blob/main/skills/pdf/SKILL.md" gives
    // "skills/pdf".
    for (std::size_t i = 4; i + 1 < n; ++i) address.path += (i > 4 ? "/" : "") + segments[i];
  } else {
    return fail(sentences::no_address(text, example_address()));
  }
  address.owner = segments[0];
  address.repository = segments[1];
  while (address.repository.ends_with(".git")) address.repository.resize(address.repository.size() - 4);
  return address;
}

std::string archive_url(const Address& address, std::string_view origin) {
  // Every byte but letters, digits, "-" and "_" is encoded, so that no "." or ".." segment reaches
  // the path's dot-segment removal.
  return std::string(origin) + "/" + remote::encode(address.owner) + "/" + remote::encode(address.repository) +
         "/archive/" + remote::encode(address.ref) + ".zip";
}

// `address` is held by reference and read again after the wait for its label, so it must outlive
// the task.
Task<std::string> download(const Address& address, std::string origin, Asker asker) {
  cloud::http::Request request;
  request.method = "GET";
  request.url = archive_url(address, origin);
  // No token, no cookies, not even curl's own Accept: only public repositories can be read.
  request.headers = {"User-Agent: " + std::string(knowledge::page_agent), "Accept:"};
  request.limit = whole_request;
  request.connect_within_limit = true;
  request.redirects = most_redirects;
  request.max_body = largest_archive;
  request.direct = true;
  auto test_seam = current_seam();
  if (test_seam) request.resolve = *test_seam;
  if (asker == Asker::assistant || test_seam) {
    // Where a redirect may lead: public addresses that are not this computer's own.
    request.may_connect = [asker, origin_host = host_of(origin), tested = test_seam.has_value(),
                           own = asker == Asker::assistant ? knowledge::own_addresses() : knowledge::OwnAddresses{}](
                              const sockaddr* a, std::string_view url) {
      if (a->sa_family != AF_INET && a->sa_family != AF_INET6) return false;
      // Tests never reach past this computer.
      if (tested && !knowledge::is_loopback_address(a)) return false;
      // The origin's host passes by name before the public-address test, so an origin on this
      // computer works for the assistant too.
      if (asker == Asker::window || host_of(url) == origin_host) return true;
      return knowledge::may_fetch(a, own);
    };
  }
  // A client of its own for the one download: nothing of the API server's connections is shared.
  cloud::http::Engine engine(co_await asio::this_coro::executor);
  auto answer = co_await engine.perform(std::move(request));
  using Failure = cloud::http::Response::Failure;
  // Without an answer there is no status to judge, so this comes first. `refused_hop` is told as
  // "not public" for the assistant alone, since the tests' loopback rule can refuse a window's
  // connection as well.
  if (answer.failure == Failure::no_answer) {
    if (answer.refused_hop && asker == Asker::assistant)
      co_return fail(sentences::github_unreachable(sentences::not_public));
    co_return fail(sentences::github_unreachable(cloud::error_text(answer.failure_texts)));
  }
  if (answer.status == 404)
    co_return fail(sentences::github_shows_no(address.label()));
  // The status is judged before the body's faults, so an error page that is cut short is told by
  // its status.
  if (answer.status < 200 || answer.status > 299)
    co_return fail(sentences::github_answered(answer.status, address.label()));
  if (answer.failure == Failure::too_large)
    co_return fail(sentences::archive_too_big);
  if (answer.failure == Failure::cut_short)
    co_return fail(sentences::download_cut_short(cloud::error_text(answer.failure_texts)));
  co_return std::move(answer.body);
}

Result<std::vector<UnpackedFile>> folder_files(std::string_view archive, const Address& address) {
  // The closing slash keeps siblings out: "skills/pdf/" does not match
  // "skills/pdf-tools/SKILL.md".
  const std::string prefix = address.path.empty() ? std::string() : address.path + "/";
  // The archive's top folder goes; only what lies under the address's folder counts.
  return read_files(archive, [&prefix](std::string_view name) -> std::optional<std::string> {
    auto slash = name.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    name.remove_prefix(slash + 1);
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    // The folder's own entry has nothing left after the prefix.
    if (name.empty()) return std::nullopt;
    return std::string(name);
  });
}

Task<Fetched> fetch_skill(std::string given, std::string origin, Asker asker) {
  // An inner task lets each step return early while the wrapping below happens once. It captures
  // by reference, so the lambda is kept in a named local that lives until the wait is over.
  auto unpacked = [&]() -> Task<Fetched> {
    QV_CO_TRY(auto address, read_address(given));
    QV_CO_TRY(auto archive, co_await download(address, std::move(origin), asker));
    QV_CO_TRY(auto files, folder_files(archive, address));
    if (files.empty()) co_return fail(sentences::no_files_in(address.label()));
    QV_CO_TRY(auto skill, check(std::move(files)));
    co_return Fetched{std::move(skill), address.label()};
  };
  auto skill = co_await unpacked();
  if (!skill) co_return fail(sentences::makes_no_skill(given, skill.error().message));
  co_return std::move(skill).value();
}

namespace testing {

void set_resolve(std::optional<std::vector<std::string>> resolve) {
  std::lock_guard held(seam_lock);
  seam = std::move(resolve);
}

}  // namespace testing

}  // namespace quorvel::skills::github
