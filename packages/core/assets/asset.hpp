#pragma once
// One file of the organisation's media library, with what it is for, where it came from, and what
// keeps it from being deleted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/assets/kind.hpp"
#include "core/ideas.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::assets {

// What an asset is for. A reference is someone else's, kept to learn from and never posted, so it
// never ships.
enum class Purpose : std::uint8_t { content, design_system, reference };
constexpr auto describe(Purpose) {
  using enum Purpose;
  return json::enumeration<Purpose>("", json::word(content, "content"), json::word(design_system, "design-system"),
                                    json::word(reference, "reference"));
}
QV_JSON(Purpose);

// Where an asset came from.
enum class Source : std::uint8_t { upload, url, ref, activity };
constexpr auto describe(Source) {
  using enum Source;
  return json::enumeration<Source>("", json::word(upload, "upload"), json::word(url, "url"), json::word(ref, "ref"),
                                   json::word(activity, "activity"));
}
QV_JSON(Source);

// What holds an asset so that it can't be deleted: a published post keeps it for good, a post at
// the publishing service until it is taken out, a ref until the ref goes.
enum class Use : std::uint8_t { shipped, post, ref };
constexpr auto describe(Use) {
  using enum Use;
  return json::enumeration<Use>("", json::word(shipped, "shipped"), json::word(post, "post"), json::word(ref, "ref"));
}
QV_JSON(Use);

struct Asset {
  std::string id;
  Kind kind{};
  std::string name;
  std::string mime;
  std::int64_t bytes = 0;
  Purpose purpose{};
  std::optional<std::int64_t> shipped_at;
  std::optional<std::string> note;
  std::optional<std::string> alt;
  Source source{};
  std::optional<std::string> source_url;
  std::vector<ideas::ContentTag> tags;
  std::optional<Use> in_use;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<Asset>(
        "An asset of the org's library. In JSON:\n\n```json\n"
        "{\n"
        R"(  "id": "…",)" "\n"
        R"(  "kind": "image",)" "\n"
        R"(  "name": "team.png",)" "\n"
        R"(  "mime": "image/png",)" "\n"
        R"(  "bytes": 48213,)" "\n"
        R"(  "purpose": "content",)" "\n"
        R"(  "shippedAt": 1792003600000,)" "\n"
        R"(  "note": "The whole team at the spring offsite, for posts about the team",)" "\n"
        R"(  "alt": "Twelve people laughing around a long table at the team offsite",)" "\n"
        R"(  "source": "upload",)" "\n"
        R"(  "sourceUrl": null,)" "\n"
        R"(  "tags": [{ "id": "…", "name": "Hiring", "createdAt": 1791000000000 }],)" "\n"
        R"(  "inUse": "shipped",)" "\n"
        R"(  "createdBy": "<user>",)" "\n"
        R"(  "createdAt": 1792000000000,)" "\n"
        R"(  "updatedAt": 1792003600000)" "\n"
        "}\n```",
        json::field<&Asset::id>("id"), json::field<&Asset::kind>("kind"),
        json::field<&Asset::name>("name", R"(Its file's name: "team.png".)"), json::field<&Asset::mime>("mime"),
        json::field<&Asset::bytes>("bytes", "How big it is."), json::field<&Asset::purpose>("purpose"),
        json::field<&Asset::shipped_at>(
            "shippedAt",
            "When it first went out in one of the org's published posts: landed in production. Set\n"
            "when Zezarir reports a post that carries it as published, or by hand for one posted before\n"
            "Quorvel knew of it; `None` while it hasn't gone out, and always for a `reference`."),
        json::field<&Asset::note>("note",
                                  "What it is and when to use it, for whoever picks it, people and the agent alike:\n"
                                  R"("Primary logo, white, for dark backgrounds".)"),
        json::field<&Asset::alt>("alt", "What an image or a video shows, for those who can't see it; `None` until written."),
        json::field<&Asset::source>("source"),
        json::field<&Asset::source_url>("sourceUrl", "The address it was fetched from, when it came from one."),
        json::field<&Asset::tags>("tags", "Its content tags, by name."),
        json::field<&Asset::in_use>("inUse",
                                    "What holds it in the library, so it can't be deleted ([`Use`]); `None` for one "
                                    "that can.\nMissing from an API before 1.4.0, as `None`.")
            .or_default(),
        json::field<&Asset::created_by>("createdBy", "The member who added it."),
        json::field<&Asset::created_at>("createdAt"), json::field<&Asset::updated_at>("updatedAt"));
  }
};
QV_JSON(Asset);

// One page of the library as the server lists it, with where the next page starts.
struct AssetPage {
  std::vector<Asset> assets;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<AssetPage>("A page of the library.", json::field<&AssetPage::assets>("assets"),
                                   json::field<&AssetPage::next>("next",
                                                                 "Where the next page starts; `None` after the last."));
  }
};
QV_JSON(AssetPage);

}  // namespace quorvel::core::assets
