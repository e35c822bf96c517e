#pragma once
// The organisation's library, under "/v1/orgs/" and the scope's organisation: its records, the
// uploads of new files (in one request, or in parts for a large one), the changes, the file's bytes
// and its links.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "core/assets/asset.hpp"
#include "core/assets/change.hpp"
#include "core/assets/link.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::assets {

// What a list asks for; each value is sent only when set.
struct Filter {
  std::optional<core::assets::Kind> kind;
  std::optional<core::assets::Purpose> purpose;
  std::optional<bool> shipped;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  std::optional<std::string> from;
  std::optional<std::uint32_t> limit;
};

// GET "/assets" with kind, purpose, shipped, tag, search, from and limit, in this order.
Task<core::assets::AssetPage> list(const cloud::Scope& scope, const Filter& filter);
// GET "/assets/" + id; nothing when the library has no such asset.
inline constexpr Get<std::optional<core::assets::Asset>, "/assets/{}"> asset;

// Up to this many bytes go in one request; more go in parts of part_size, one after another.
inline constexpr std::uint64_t one_request_limit = 100ull * 1024 * 1024;
inline constexpr std::uint64_t part_size = 50ull * 1024 * 1024;

// A file on the disk, of the size the caller found, read when it is sent.
struct FileBody {
  std::filesystem::path path;
  std::uint64_t bytes = 0;
};
// The bytes themselves, held in memory.
using UploadBody = std::variant<FileBody, std::string>;
std::uint64_t size_of(const UploadBody& body);

struct NewAsset {
  std::string name;
  std::string mime;
  std::optional<std::string> source_url;
  UploadBody body;
  core::assets::Purpose purpose{};
  core::assets::Source source{};
};

// Called with how many of the file's bytes have been handed over so far, from any thread.
using Progress = std::function<void(std::uint64_t)>;

// The file could not be opened, positioned or read: the system's description.
struct ReadFailure {
  std::string reason;
};
using UploadError = std::variant<ReadFailure, ApiError>;

// POST "/assets" up to 100 MiB; above, the upload in parts. Unsettled: the caller words the error.
awaitable<quorvel::core::Result<core::assets::Asset, UploadError>> upload(const cloud::Scope& scope, NewAsset asset,
                                                                           Progress progress = {});

// PUT "/assets/" + id with the parts given; not found is told apart (nothing), other failures settled.
Task<std::optional<core::assets::Asset>> update(const cloud::Scope& scope, const std::string& id,
                                                const core::assets::AssetChange& change);
// DELETE "/assets/" + id: true when removed, false when the library had no such asset.
inline constexpr Remove<"/assets/{}"> remove;
// GET "/assets/" + id + "/link"; nothing when the library has no such asset.
inline constexpr Get<std::optional<core::assets::FileLink>, "/assets/{}/link"> link;
// GET "/assets/" + id + "/file", whole or with the range header given.
Task<cloud::Fetched> file(const cloud::Scope& scope, const std::string& id, std::optional<std::string> range);

}  // namespace quorvel::remote::assets
