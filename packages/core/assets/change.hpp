#pragma once
// What the page and the assistant ask of the library: the filter of a list, and the change of one
// asset, whose parts left out stay as they are.

#include <optional>
#include <string>
#include <vector>

#include "core/assets/asset.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::assets {

// Each condition set narrows the list; none set lists the whole library.
struct AssetFilter {
  std::optional<Kind> kind;
  std::optional<Purpose> purpose;
  std::optional<bool> shipped;
  std::optional<std::string> tag;
  std::optional<std::string> search;

  static constexpr auto describe() {
    return json::record<AssetFilter>(
               "Which assets of the library to list; a condition left out or null narrows nothing.",
               json::field<&AssetFilter::kind>("kind", "Only assets of this kind.").or_default(),
               json::field<&AssetFilter::purpose>("purpose", "Only assets for this purpose.").or_default(),
               json::field<&AssetFilter::shipped>(
                   "shipped", "True: only those that went out in the org's published posts; false: only those that didn't.").or_default(),
               json::field<&AssetFilter::tag>("tag", "Only those with this content tag, by its id.").or_default(),
               json::field<&AssetFilter::search>("search", "Only those with every one of these words in their name, note or alt.")
                   .or_default())
        .closed();
  }
};
QV_JSON(AssetFilter);

// A part given replaces what the asset has; a part left out stays. `note` and `alt` also take null,
// which takes the text off.
struct AssetChange {
  std::optional<std::string> name;
  std::optional<Purpose> purpose;
  std::optional<bool> shipped;
  json::Clearable<std::string> note;
  json::Clearable<std::string> alt;
  std::optional<std::vector<std::string>> tag_ids;

  static constexpr auto describe() {
    return json::record<AssetChange>(
               "What changes of an asset (`PUT /v1/orgs/<org>/assets/<id>`): each part given, in place of\n"
               "what it had; `alt: null` or `note: null` takes it off. In JSON: `{ \"name\": \"team.png\" }`,\n"
               "`{ \"purpose\": \"design-system\", \"note\": \"Primary logo, for dark backgrounds\" }`,\n"
               "`{ \"shipped\": true }`, `{ \"alt\": \"The team at the offsite\", \"tagIds\": [\"…\"] }`.",
               json::field<&AssetChange::name>("name").left_out_when_absent(),
               json::field<&AssetChange::purpose>("purpose").left_out_when_absent(),
               json::field<&AssetChange::shipped>(
                   "shipped",
                   "True marks it shipped (gone out in one of the org's posts, before Quorvel knew of it);\n"
                   "false takes that off. A reference never ships.")
                   .left_out_when_absent(),
               json::field<&AssetChange::note>("note", "Given (even as `null`), it replaces the note; left out, it stays."),
               json::field<&AssetChange::alt>("alt",
                                              "Given (even as `null`), it replaces the alt text; left out, it stays."),
               json::field<&AssetChange::tag_ids>("tagIds", "The org's content tags, by id.").left_out_when_absent())
        .closed();
  }
};
QV_JSON(AssetChange);

}  // namespace quorvel::core::assets
