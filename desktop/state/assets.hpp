#pragma once
// The assets service: the organisation's media library. Lists and reads its assets, adds files
// (from the page with progress and cancel, from the dialog, from bytes and from web addresses),
// answers a file whole or by byte range through the shared block cache, saves one into the
// Downloads folder, and changes, removes and links assets. Each write announces `assets`.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/assets/asset.hpp"
#include "core/assets/change.hpp"
#include "core/assets/link.hpp"
#include "core/assets/uploads.hpp"
#include "knowledge/asker.hpp"
#include "remote/assets.hpp"
#include "runtime/asio.hpp"
#include "state/blocks.hpp"
#include "state/transfers.hpp"
#include "state/through.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

// An asset's file as an HTTP-like answer: whole, or the bytes of one range.
struct FileAnswer {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;
  std::optional<std::string> content_range;
  std::string body;
};

// The largest file of the library, and the largest fetched from a web address.
inline constexpr std::uint64_t largest_file = 1024ull * 1024 * 1024;
inline constexpr std::uint64_t largest_fetched_file = 100ull * 1024 * 1024;

// "{name} is {MB} MB: a file is at most {limit} MB", a part of a MB counting as one more.
std::string too_large(std::string_view name, std::uint64_t size, std::uint64_t limit_mb);

// A name for the file at a web address: its path's last part, else its host, else "download".
std::string file_name_of_url(std::string_view url);

class Assets {
 public:
  explicit Assets(Shared& shared);
  ~Assets();

  // One page of the library; the limit is held to 1 to 100.
  Task<core::assets::AssetPage> list(core::assets::AssetFilter filter, std::optional<std::string> from,
                                     std::uint32_t limit);
  // The page's list: 50 a page.
  Task<core::assets::AssetPage> page(core::assets::AssetFilter filter, std::optional<std::string> from);

  // Adds a file, then sets its note when one with more than white space is given, and announces
  // `assets` once the file is in the library.
  Task<core::assets::Asset> upload(remote::assets::NewAsset asset, std::optional<std::string> note);
  // Bytes of the member's or the assistant's (or a file the page sent), at most 1 GiB, as an upload.
  Task<core::assets::Asset> add_file(std::string name, std::string mime, remote::assets::UploadBody body,
                                     core::assets::Purpose purpose);

  // The file at a web address, fetched within 300 s and 100 MiB, added under the given name or
  // the address's. The assistant's fetches reach public addresses only, after every redirect.
  Task<core::assets::Asset> fetch_url_file(std::string url, std::optional<std::string> name,
                                           std::optional<std::string> note, core::assets::Purpose purpose,
                                           knowledge::Asker asker = knowledge::Asker::window);

  // A tracked upload of the page: cancelled through its transfer, reporting progress as
  // `upload-progress`; how it ended is the answer.
  awaitable<core::assets::UploadOutcome> run_upload(remote::assets::NewAsset asset, Transfer transfer);
  // The page's own bytes under its upload id.
  awaitable<core::assets::UploadOutcome> upload_bytes(std::string upload, remote::assets::NewAsset asset);
  bool cancel_upload(std::string id);

  // The dialog's files, each under a token of its own until it is added.
  Task<std::vector<core::assets::ChosenFile>> choose_files(bool media);
  awaitable<core::assets::UploadOutcome> add_chosen_file(std::string token, core::assets::Purpose purpose);
  // The dialog's files added one after another.
  Task<std::vector<core::assets::Asset>> pick_assets(core::assets::Purpose purpose, bool media);

  // The file whole (no range: one request), or the one byte range asked for, from the blocks.
  Task<FileAnswer> asset_bytes(std::string id, std::optional<std::string> range);
  // The file saved into the Downloads folder under a free name; the saved path.
  Task<std::string> download(std::string id);

  Task<core::assets::Asset> update(std::string id, core::assets::AssetChange change);
  Task<core::assets::AssetLink> link(std::string id);

  Transfers& transfers() { return transfers_; }
  BlockCache& blocks() { return blocks_; }

 private:
  // The dialog "Add to your library"; its local paths in its order, none when it is cancelled.
  Task<std::vector<std::filesystem::path>> library_files(bool media);

  Shared& shared_;
  Transfers transfers_;
  BlockCache blocks_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // Nothing when the library has no such asset.
  Through<remote::assets::asset> asset{shared_};
  Through<remote::assets::remove, AnnounceAnyway<Topic::assets>> remove{shared_};
};

}  // namespace quorvel::state
