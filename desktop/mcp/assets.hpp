/*
 * Declares the argument records, the one answer record and the handlers that need code of their
 * own. Each record describes its JSON keys in describe(), and the tools' schemas and the reading
 * of arguments both rest on that, so the texts there are part of what the assistant sees. The
 * argument records are closed, which makes a misspelt key an error instead of a filter silently
 * ignored. Fields without or_default() must be sent.
 */
#pragma once
// The asset tools: the org's media library for the assistant, listed, read, looked at, linked,
// added from a web address, changed, removed and saved into the Downloads folder, over the same
// use-cases as the library's commands.

#include <cstdint>
#include <optional>
#include <string>

#include "core/assets/asset.hpp"
#include "core/assets/change.hpp"
#include "core/assets/link.hpp"
#include "core/json/record.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "mcp/tool.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

// A forward declaration is enough, since the handlers take the server by reference; the source
// file brings in what it needs to use it.
class Server;

namespace assets {

// With all fields optional, an empty object is a valid call and lists the first page unfiltered.
// Null counts as not given, so `limit: null` lists 50.
struct AssetsArgs {
  std::optional<core::assets::Kind> kind;
  std::optional<core::assets::Purpose> purpose;
  // Has three states: unset does not filter, while false is a filter of its own and is sent as
  // `shipped=false`. Testing it as a plain bool would lose that.
  std::optional<bool> shipped;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  // Goes to the API under another name, as the `from` parameter.
  std::optional<std::string> cursor;
  // The type already refuses -1, 2.5 and "50" when the arguments are read. 0 and 1000 are read
  // without complaint and go out as 1 and 100.
  std::optional<std::uint32_t> limit;

  static constexpr auto describe() {
    return json::record<AssetsArgs>(
               "",
               json::field<&AssetsArgs::kind>("kind", "Only images, videos or files.").or_default(),
               json::field<&AssetsArgs::purpose>(
                   "purpose",
                   "Only those for this purpose: `content` (the org's own, made to be posted),\n"
                   "`design-system` (the org's brand: logos, colours, fonts, templates, to follow) or\n"
                   "`reference` (someone else's, kept to learn from, never posted).")
                   .or_default(),
               json::field<&AssetsArgs::shipped>(
                   "shipped",
                   "true: only what went out in the org's published posts (what it ships looks like these);\n"
                   "false: only what hasn't.")
                   .or_default(),
               json::field<&AssetsArgs::tag>("tag", "Only those with this content tag (an id from list_content_tags).")
                   .or_default(),
               json::field<&AssetsArgs::search>(
                   "search", "Only those holding every one of these words in their name, note or alt text.")
                   .or_default(),
               json::field<&AssetsArgs::cursor>("cursor", "The previous page's `next`, for the page after it.")
                   .or_default(),
               json::field<&AssetsArgs::limit>("limit", "How many assets, 1 to 100; 50 when not given.").or_default())
        .closed();
  }
};
QV_JSON(AssetsArgs);

// Shared by the five tools that need only an id: read, link, view, remove and download. A field
// added here would appear in the schemas of all five.
struct AssetArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<AssetArgs>(
               "", json::field<&AssetArgs::id>("id", "The asset's id, from list_assets (or an idea's `![name](asset:<id>)`)."))
        .closed();
  }
};
QV_JSON(AssetArgs);

struct AddAssetArgs {
  std::string url;
  // The braces only give the member a defined value before reading. Without or_default() a call
  // that leaves the purpose out is refused, so that first value is not taken for a choice.
  core::assets::Purpose purpose{};
  // A blank name is treated like a missing one: two spaces with an address ending in /team.png
  // give "team.png".
  std::optional<std::string> name;
  std::optional<std::string> note;
  static constexpr auto describe() {
    return json::record<AddAssetArgs>(
               "", json::field<&AddAssetArgs::url>("url", "The web address of the file to add: \"https://…\"."),
               json::field<&AddAssetArgs::purpose>(
                   "purpose",
                   "What it is for, never guessed: `content` (the org's own, to post), `design-system` (the\n"
                   "org's brand, to follow) or `reference` (someone else's, to learn from; never posted).\n"
                   "Ask the user when it isn't clear."),
               json::field<&AddAssetArgs::name>("name", "Its name, \"team.png\"; as its address ends when not given.")
                   .or_default(),
               json::field<&AddAssetArgs::note>(
                   "note", "What it is and when to use it: \"Primary logo, white, for dark backgrounds\".")
                   .or_default())
        .closed();
  }
};
QV_JSON(AddAssetArgs);

struct UpdateAssetArgs {
  std::string id;
  // Kept as a nested record so that the id stays apart from what changes. It must be sent, and
  // inside it absent and null can differ: a null note is sent on to clear the note, while a null
  // name is dropped and leaves the name as it was.
  core::assets::AssetChange change;
  static constexpr auto describe() {
    return json::record<UpdateAssetArgs>("", json::field<&UpdateAssetArgs::id>("id", "The asset's id, from list_assets."),
                                         json::field<&UpdateAssetArgs::change>("change",
                                                                               "What changes; each part left out stays."))
        .closed();
  }
};
QV_JSON(UpdateAssetArgs);

// Gives the bare path from the service a key of its own. The path is the final one, with the
// number added when the name was taken, so it can differ from the asset's name.
struct Downloaded {
  std::string path;
  static constexpr auto describe() {
    return json::record<Downloaded>("Where the file was saved: \"/home/ada/Downloads/deck (1).pdf\".",
                                    json::field<&Downloaded::path>("path"));
  }
};
QV_JSON(Downloaded);

// The largest image shown to the assistant.
inline constexpr std::uint64_t largest_view = 5ull * 1024 * 1024;

}  // namespace assets

Task<core::assets::AssetPage> list_assets(Server& server, assets::AssetsArgs args);
// Fails with a sentence when the id is unknown, so a returned asset is one that was found.
Task<core::assets::Asset> get_asset(Server& server, assets::AssetArgs args);
// The asset's record, then the image itself; only an image of the four kinds, of at most 5 MiB.
Task<Content> view_asset(Server& server, assets::AssetArgs args);

// The eight asset tools in their order.
Router assets_tool_router();

}  // namespace quorvel::mcp
