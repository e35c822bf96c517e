/*
 * Decides whether a served description offers something to install. newer_release compares
 * versions first and only then looks for the platform's entry; it answers a release, an empty
 * optional when there is nothing to do, or a failure when the description is malformed.
 * signed_version extracts the version from a signature's comment, for comparison with the one the
 * release claims.
 */
#include "updates/release.hpp"

#include <nlohmann/json.hpp>

#include "updates/version.hpp"

namespace quorvel::updates {

namespace {

// A missing member and one of another type look the same to the caller; the type check also keeps
// get from throwing.
std::optional<std::string> text_member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

quorvel::core::Result<std::optional<Release>> newer_release(std::string_view description, std::string_view platform,
                                                           std::string_view running) {
  // The false turns exceptions off, so a syntax error gives a discarded value instead.
  auto doc = nlohmann::json::parse(description, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return quorvel::core::fail("the release description is not JSON");
  auto version = text_member(doc, "version");
  if (!version) return quorvel::core::fail("the release description has no version");
  auto offered = Version::parse(*version);
  if (!offered) return quorvel::core::fail("the release description's version \"" + *version + "\" is not a version");
  auto current = Version::parse(running);
  if (!current) return quorvel::core::fail("this copy's version is not a version");
  // Comes before the platforms are looked at, so a description of the running version is no error
  // even when it lacks them.
  if (*offered <= *current) return std::optional<Release>{};

  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object())
    return quorvel::core::fail("the release description has no platforms");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end()) return std::optional<Release>{};
  if (!entry->is_object()) return quorvel::core::fail("the release description's " + std::string(platform) + " is not an object");
  auto url = text_member(*entry, "url");
  auto signature = text_member(*entry, "signature");
  if (!url || url->empty()) return quorvel::core::fail("the release description has no package address");
  if (!signature || signature->empty()) return quorvel::core::fail("the release description has no signature");
  // The version stays as the text that was served, since the updater compares it literally with
  // the signed one. Missing notes become empty text.
  return std::optional<Release>(Release{*version, *url, *signature, text_member(doc, "notes").value_or("")});
}

std::optional<std::string> signed_version(std::string_view comment) {
  constexpr std::string_view key = "version:";
  while (!comment.empty()) {
    auto at = comment.find_first_of("\t ");
    auto field = comment.substr(0, at);
    if (field.starts_with(key) && field.size() > key.size()) return std::string(field.substr(key.size()));
    // This must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be
    // removed and the loop would never end.
    if (at == std::string_view::npos) break;
    comment.remove_prefix(at + 1);
  }
  return std::nullopt;
}

}  // namespace quorvel::updates
