/*
 * Connects the eight asset tools to the state::Assets service. Listing, reading and viewing have
 * handlers of their own, because they fill in a default, turn a missing asset into a sentence or
 * return a picture; the other five are bound straight to service methods in the router. The
 * handlers are coroutines that take their arguments by value, so the strings live on across each
 * co_await, while the Server is held by reference and must outlive the task. Viewing decides as
 * much as it can from the record before it reads the file.
 */
#include "mcp/assets.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/assets.hpp"
#include "uploads/images.hpp"

namespace quorvel::mcp {

namespace assets {
// These stand in the same namespace as the records, and each goes with a QV_JSON line in the
// header; a new argument record needs both.
QV_JSON_DEFINE(AssetsArgs)
QV_JSON_DEFINE(AssetArgs)
QV_JSON_DEFINE(AddAssetArgs)
QV_JSON_DEFINE(UpdateAssetArgs)
QV_JSON_DEFINE(Downloaded)
}  // namespace assets

namespace records = quorvel::core::assets;
using quorvel::core::fail;

namespace {

// Shared by get_asset and view_asset. get_asset_link answers in the same words without passing
// through here, so a change of wording has to be made in both places.
constexpr std::string_view no_such_asset = "there is no such asset: list_assets gives the library's";

// Rounds up, so that a file just over the limit is not called "5 MB" in a sentence that allows 5
// MB: 5242881 bytes give 5 plus 1, so 6, while exactly 10485760 give 10. Testing the remainder
// avoids the overflow that adding first could cause near the top of the range.
std::uint64_t whole_mb(std::uint64_t bytes) { return bytes / (1024 * 1024) + (bytes % (1024 * 1024) ? 1 : 0); }

std::string too_big_to_view(const std::string& name, std::uint64_t bytes) {
  return name + " is " + std::to_string(whole_mb(bytes)) + " MB: Claude looks at images up to 5 MB";
}

// Keeps two outcomes apart: an error from the service is passed on, while a lookup that worked but
// found nothing becomes the sentence above. Callers therefore get a real asset or a failure and
// need not test for an empty one.
Task<records::Asset> found_asset(Server& server, std::string id) {
  QV_CO_TRY(auto found, co_await server.state()->service<state::Assets>().asset(std::move(id)));
  if (!found) co_return fail(std::string(no_such_asset));
  co_return std::move(*found);
}

}  // namespace

Task<records::AssetPage> list_assets(Server& server, assets::AssetsArgs args) {
  // The values are matched to AssetFilter's members by position. Tag and search have the same
  // type, so swapping them would still compile and would filter by the wrong one.
  records::AssetFilter filter{args.kind, args.purpose, args.shipped, std::move(args.tag), std::move(args.search)};
  // Only an absent or null limit becomes 50. Other numbers leave here unchanged and are brought
  // into 1 to 100 further on: 0 is sent as 1, and 1000 as 100.
  const std::uint32_t limit = args.limit.value_or(50);
  co_return co_await server.state()->service<state::Assets>().list(std::move(filter), std::move(args.cursor), limit);
}

Task<records::Asset> get_asset(Server& server, assets::AssetArgs args) {
  co_return co_await found_asset(server, std::move(args.id));
}

// The checks run from kind to type to recorded size, and the first that fails gives the answer. A
// huge PDF is thus refused for being a file, not for its size, and no bytes are requested for it.
Task<Content> view_asset(Server& server, assets::AssetArgs args) {
  // The id is copied, not moved, because the file is requested with it again below.
  QV_CO_TRY(auto asset, co_await found_asset(server, args.id));
  if (asset.kind != records::Kind::image)
    co_return fail(asset.name + " is a " + std::string(json::to_word(asset.kind)) +
                   ": only an image can be looked at; its name, note and alt text say what it is");
  // Gives back the plain media type to answer with: "image/JPEG; q=1" becomes image/jpeg. The
  // match is strict about names, so image/jpg is refused.
  auto media_type = images::supported_media_type(asset.mime);
  if (!media_type) co_return fail(asset.name + " is " + asset.mime + ": Claude looks at JPEG, PNG, GIF and WebP images");
  // The size is signed, so a negative one is caught before the cast, which would turn -1 into an
  // enormous number. The maximum in the message keeps the same cast harmless there.
  if (asset.bytes < 0 || static_cast<std::uint64_t>(asset.bytes) > assets::largest_view)
    co_return fail(too_big_to_view(asset.name, static_cast<std::uint64_t>(std::max<std::int64_t>(asset.bytes, 0))));
  // The record's size is the server's word; the read itself stops one byte past the limit.
  std::string range = "bytes=0-" + std::to_string(assets::largest_view);
  // Range ends are inclusive, so 0-5242880 asks for 5242881 bytes. A file of exactly 5 MiB comes
  // back whole, and a longer one shows itself by that one extra byte.
  QV_CO_TRY(auto file, co_await server.state()->service<state::Assets>().asset_bytes(args.id, std::move(range)));
  // Catches a record that understates its file. The size named is that of the bytes read, so if
  // the read stops one byte past the limit the sentence says 6 MB however large the file is.
  if (file.body.size() > assets::largest_view) co_return fail(too_big_to_view(asset.name, file.body.size()));
  // The record's text comes before the image. The body is moved out, so file.body must not be used
  // after this line.
  Content content{json::write_text(asset), {json::Image{std::string(*media_type), std::move(file.body)}}};
  co_return content;
}

Router assets_tool_router() {
  // In call<> the fields are named in the order of the service method's parameters, not of the
  // record: add_asset passes name and note before purpose, though the record describes purpose
  // second. fixed<> supplies an argument that the caller cannot set, and as<> puts the method's
  // bare result into a record with a named field. The order of tools and their texts are pinned by
  // a golden file.
  return Router{
      tool("list_assets",
           "A page of the org's library of images, videos and files, the latest added first. Each says what it is for "
           "(`purpose`): `content` is the org's own, made to be posted; `design-system` is the org's brand (logos, "
           "colours, fonts, templates), to follow in whatever you make and use as a part; `reference` is someone "
           "else's, kept to learn from, never to post. `shippedAt` says when it first went out in one of the org's "
           "published posts (null if never): list `shipped: true` to see what the org actually ships, and match it. "
           "Each has its `note` (what it is, when to use it) and `alt` text. Keep to a kind, purpose, shipped or not, "
           "tag, or words; page with `cursor` set to the previous page's `next`. Look at an image with view_asset.",
           &list_assets),
      tool("get_asset",
           "One asset of the org's library, by its id (an idea embeds one as `![name](asset:<id>)`): its kind, name, "
           "type, size, purpose (content, design-system or reference), when it shipped, note, alt text and tags.",
           &get_asset),
      tool("get_asset_link",
           "A link to the file of one asset of the org's library that opens without signing in, for 12 hours: to "
           "watch a video or open a file in a browser. Anyone holding it can open that file until it expires, so give "
           "it only to the user, and only when they ask for one.",
           call<&state::Assets::link, &assets::AssetArgs::id>),
      tool("view_asset",
           "Shows you one image of the org's library to look at, after a line with the asset itself (its purpose, "
           "note and alt text). Look before describing, choosing or writing about an image, and to write its alt text "
           "(update_asset). Only an image (JPEG, PNG, GIF or WebP, up to 5 MB): a video or a file has none to show; "
           "its name, note and alt text say what it is.",
           &view_asset),
      tool("add_asset",
           "Fetches the file at a web address and adds it to the org's library, up to 100 MB, saying what it is for "
           "(`purpose`: content, design-system or reference; ask the user when it isn't clear, never guess), with a "
           "`note` on what it is and when to use it. Returns the asset; embed it in an idea as `![name](asset:<id>)`.",
           call<&state::Assets::fetch_url_file, &assets::AddAssetArgs::url, &assets::AddAssetArgs::name,
                &assets::AddAssetArgs::note, &assets::AddAssetArgs::purpose, fixed<knowledge::Asker::assistant>>),
      tool("update_asset",
           "Changes an asset of the org's library: its `name`, its `purpose` (content, design-system or reference), "
           "`shipped` (true marks it gone out in one of the org's posts before Quorvel knew of it, false takes that "
           "off; a reference never ships), its `note` (what it is, when to use it) and `alt` text (what it shows, for "
           "those who can't see it; null takes either off), or all its `tagIds`. Each part left out stays. Returns the "
           "asset.",
           call<&state::Assets::update, &assets::UpdateAssetArgs::id, &assets::UpdateAssetArgs::change>),
      tool("remove_asset",
           "Removes an asset from the org's library, its file with it, for every member; an idea that shows it shows "
           "it missing. Only when the user asks.",
           call<&state::Assets::remove, &assets::AssetArgs::id>, as<Removed>),
      tool("download_asset",
           "Saves one file of the org's library (an image, a video, a PDF…) into the user's Downloads folder on this "
           "computer, under its name, or numbered when a file of that name is there already (\"deck (1).pdf\"). "
           "Returns the path it was saved to. Only when the user asks for the file itself.",
           call<&state::Assets::download, &assets::AssetArgs::id>, as<assets::Downloaded>),
  };
}

}  // namespace quorvel::mcp
