/*
 * Turns a written reference to a GitHub repository into an owner and a name, and matches such a
 * pair against a listed repository. Parsing narrows one view of the text step by step, taking off
 * white space and the host before it splits at the slash and checks both halves. Nothing is looked
 * up here: a Reference can be well formed and still match nothing.
 */
#include "core/github.hpp"

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::github {

QV_JSON_DEFINE(Repository)
QV_JSON_DEFINE(Repositories)

namespace {

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Folds only A to Z by hand, so the result depends on no locale and the bytes of other UTF-8
// letters stay as they are.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

std::string address_sentence() {
  return "name a repository as owner/name (" + std::string(example_reference) + ") or by its address on " +
         std::string(web_host);
}

bool good_owner(std::string_view owner) {
  if (owner.empty() || owner.size() > 39 || owner.front() == '-' || owner.back() == '-') return false;
  for (char c : owner)
    if (!ascii_alnum(c) && c != '-') return false;
  return true;
}

bool good_name(std::string_view name) {
  // Dots are allowed within a name, so the path words `.` and `..` have to be ruled out by
  // themselves.
  if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
  for (char c : name)
    if (!ascii_alnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

}  // namespace

Result<Reference> read_reference(std::string_view text) {
  std::string_view rest = trim(text);
  const std::string ssh = "git@" + std::string(web_host) + ":";
  const std::string host_slash = std::string(web_host) + "/";
  if (rest.starts_with(ssh)) {
    rest.remove_prefix(ssh.size());
  } else {
    bool had_scheme = false;
    for (std::string_view scheme : {"https://", "http://"}) {
      if (rest.starts_with(scheme)) {
        rest.remove_prefix(scheme.size());
        had_scheme = true;
        break;
      }
    }
    std::string_view past_www = rest.starts_with("www.") ? rest.substr(4) : rest;
    if (past_www.starts_with(host_slash)) {
      // An owner cannot contain a dot, so a first segment with one, as in
      // gitlab.com/veskand/quorvel, is taken for a host. After a scheme, anything but GitHub's
      // host is refused, dot or not.
      rest = past_www.substr(host_slash.size());
    } else if (had_scheme || rest.substr(0, rest.find('/')).find('.') != std::string_view::npos) {
      // Another host's address.
      return fail(address_sentence());
    }
  }

  const auto slash = rest.find('/');
  if (slash == std::string_view::npos)
    return fail("name a repository as owner/name: " + std::string(example_reference));
  std::string_view owner = rest.substr(0, slash);
  std::string_view name = rest.substr(slash + 1);
  // Drops what follows the name, so quorvel/pull/118 leaves quorvel. One .git then goes, and a
  // bare .git becomes empty for good_name to refuse.
  name = name.substr(0, name.find('/'));
  if (name.size() >= 4 && name.ends_with(".git")) name.remove_suffix(4);
  if (!good_owner(owner)) return fail("a repository's owner is 1 to 39 letters, digits and hyphens, neither first nor last");
  if (!good_name(name)) return fail("a repository's name is 1 to 100 letters, digits, dots, hyphens and underscores");
  return Reference{std::string(owner), std::string(name)};
}

bool names(const Reference& reference, const Repository& repository) {
  return same_ignoring_case(reference.owner, repository.owner) && same_ignoring_case(reference.name, repository.name);
}

}  // namespace quorvel::core::github
