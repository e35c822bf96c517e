#include "remote/assets.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "core/assets/uploads.hpp"
#include "core/json/codec.hpp"
#include "transport/send.hpp"
#include "runtime/blocking.hpp"

namespace quorvel::remote::assets {

namespace records = quorvel::core::assets;
namespace json = quorvel::core::json;
using quorvel::core::fail;

Task<records::AssetPage> list(const cloud::Scope& scope, const Filter& filter) {
  auto shipped = filter.shipped ? std::optional<std::string>(*filter.shipped ? "true" : "false") : std::nullopt;
  auto limit = filter.limit ? std::optional(std::to_string(*filter.limit)) : std::nullopt;
  return get<records::AssetPage>(scope, path_with_query("/assets", {{"kind", word_of(filter.kind)},
                                                                     {"purpose", word_of(filter.purpose)},
                                                                     {"shipped", shipped},
                                                                     {"tag", filter.tag},
                                                                     {"search", filter.search},
                                                                     {"from", filter.from},
                                                                     {"limit", limit}}));
}

Task<std::optional<records::Asset>> asset(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Asset>>(scope, "/assets/" + encode(id));
}

std::uint64_t size_of(const UploadBody& body) {
  if (const auto* file = std::get_if<FileBody>(&body)) return file->bytes;
  return std::get<std::string>(body).size();
}

namespace {

using Uploaded = quorvel::core::Result<records::Asset, UploadError>;

// Up to `length` bytes of the file from `offset`, the file opened anew for this read alone.
quorvel::core::Result<std::string, ReadFailure> read_part(const std::filesystem::path& path, std::uint64_t offset,
                                                         std::uint64_t length) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(ReadFailure{std::strerror(errno)});
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return fail(ReadFailure{"the file can't be positioned"});
  std::string bytes(length, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(length));
  if (in.bad()) return fail(ReadFailure{std::strerror(errno)});
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

awaitable<quorvel::core::Result<std::string, ReadFailure>> bytes_of(const UploadBody& body, std::uint64_t offset,
                                                                   std::uint64_t length) {
  if (const auto* held = std::get_if<std::string>(&body)) {
    if (offset >= held->size()) co_return std::string();
    co_return held->substr(offset, length);
  }
  const auto& file = std::get<FileBody>(body);
  auto read = [&] { return read_part(file.path, offset, length); };
  co_return co_await runtime::run_blocking(read);
}

template <class T>
awaitable<quorvel::core::Result<T, ApiError>> sent_bytes(const cloud::Scope& scope, Method method, std::string path,
                                                       std::string content_type, std::string bytes,
                                                       cloud::Progress progress) {
  co_return co_await cloud::upload<T>(scope.cloud->client(), method, org_path(scope, path), scope.token,
                                      std::move(content_type), std::move(bytes), std::move(progress));
}

awaitable<Uploaded> in_parts(const cloud::Scope& scope, NewAsset asset, Progress progress) {
  auto& client = scope.cloud->client();
  const std::uint64_t size = size_of(asset.body);
  // The parts go one after another, yet each request's reports come from the runtime.
  auto shared = std::make_shared<std::pair<std::mutex, Progress>>();
  shared->second = std::move(progress);

  const records::NewUpload start_body{asset.name, asset.mime, size, asset.purpose};
  cloud::Call start(Method::post, org_path(scope, "/assets/uploads"), scope.token);
  start.with_body(json::write(start_body));
  auto started_or = co_await cloud::send<records::StartedUpload>(client, std::move(start));
  if (!started_or.ok()) co_return fail(UploadError(std::move(started_or).error()));
  const auto started = std::move(started_or).value();

  const std::string upload_path = "/assets/uploads/" + encode(started.asset);
  const std::uint64_t parts = size / part_size + (size % part_size ? 1 : 0);
  records::FinishedUpload finished{started.upload, {}};
  for (std::uint64_t n = 1; n <= parts; ++n) {
    const std::uint64_t offset = (n - 1) * part_size;
    std::optional<UploadError> failure;
    auto bytes = co_await bytes_of(asset.body, offset, part_size);
    if (!bytes.ok()) {
      failure.emplace(std::move(bytes).error());
    } else {
      cloud::Progress hook;
      if (shared->second)
        hook = [shared, offset](std::size_t sent) {
          std::lock_guard guard(shared->first);
          shared->second(offset + sent);
        };
      auto path = path_with_query(upload_path + "/" + std::to_string(n), {{"upload", started.upload}});
      auto part = co_await sent_bytes<records::SentPart>(scope, Method::put, std::move(path),
                                                         "application/octet-stream", std::move(bytes).value(),
                                                         std::move(hook));
      if (part.ok())
        finished.parts.push_back(std::move(part).value());
      else
        failure.emplace(std::move(part).error());
    }
    if (failure) {
      cloud::Call abandon(Method::del,
                          org_path(scope, path_with_query(upload_path, {{"upload", started.upload}})), scope.token);
      auto ignored = co_await cloud::send_no_content(client, std::move(abandon));
      (void)ignored;
      co_return fail(std::move(*failure));
    }
  }

  cloud::Call finish(Method::post, org_path(scope, upload_path), scope.token);
  finish.with_body(json::write(finished));
  auto made = co_await cloud::send<records::Asset>(client, std::move(finish));
  if (!made.ok()) co_return fail(UploadError(std::move(made).error()));
  co_return std::move(made).value();
}

}  // namespace

awaitable<Uploaded> upload(const cloud::Scope& scope, NewAsset asset, Progress progress) {
  if (size_of(asset.body) > one_request_limit) co_return co_await in_parts(scope, std::move(asset), std::move(progress));
  std::string bytes;
  if (auto* held = std::get_if<std::string>(&asset.body)) {
    bytes = std::move(*held);
  } else {
    const auto& file = std::get<FileBody>(asset.body);
    auto read = co_await bytes_of(asset.body, 0, file.bytes);
    if (!read.ok()) co_return fail(UploadError(std::move(read).error()));
    bytes = std::move(read).value();
  }
  auto path = path_with_query("/assets", {{"name", asset.name},
                                          {"purpose", std::string(json::to_word(asset.purpose))},
                                          {"source", std::string(json::to_word(asset.source))},
                                          {"sourceUrl", asset.source_url}});
  cloud::Progress hook;
  if (progress) hook = [progress = std::move(progress)](std::size_t sent) { progress(sent); };
  auto made = co_await sent_bytes<records::Asset>(scope, Method::post, std::move(path), std::move(asset.mime),
                                                  std::move(bytes), std::move(hook));
  if (!made.ok()) co_return fail(UploadError(std::move(made).error()));
  co_return std::move(made).value();
}

Task<std::optional<records::Asset>> update(const cloud::Scope& scope, const std::string& id,
                                           const records::AssetChange& change) {
  return put<std::optional<records::Asset>>(scope, "/assets/" + encode(id), json::write(change));
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, "/assets/" + encode(id)); }

Task<std::optional<records::FileLink>> link(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::FileLink>>(scope, "/assets/" + encode(id) + "/link");
}

Task<cloud::Fetched> file(const cloud::Scope& scope, const std::string& id, std::optional<std::string> range) {
  return download(scope, "/assets/" + encode(id) + "/file", std::move(range));
}

}  // namespace quorvel::remote::assets
