/*
 * Lists the library's assets, changes one, fetches a file's bytes and uploads new ones. An upload
 * is routed by size_of: small enough, it is one POST; above the limit, in_parts opens an upload on
 * the server, PUTs the parts in ascending order and posts a finish with the collected answers. On
 * both routes a file on disk is read through FileRange, which the HTTP engine pulls from while the
 * request runs. A read error stays in the FileRange until sent_range asks for it after the
 * request, so the caller gets the disk's reason.
 */
#include "remote/assets.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/assets/uploads.hpp"
#include "core/json/codec.hpp"
#include "storage/descriptor.hpp"
#include "transport/arriving.hpp"
#include "transport/http.hpp"
#include "transport/send.hpp"
#include "transport/sourced.hpp"

namespace quorvel::remote::assets {

namespace records = quorvel::core::assets;
namespace json = quorvel::core::json;
using quorvel::core::fail;

Task<records::AssetPage> list(const cloud::Scope& scope, const Filter& filter) {
  // Three states: unset stays out of the query, while a set false is still sent, as the word
  // "false".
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

// For a file this is the size the caller recorded, not a fresh look at the disk. It chooses the
// route in upload and fixes the number and lengths of the parts, so it has to match what the file
// holds or will hold once it has arrived.
std::uint64_t size_of(const UploadBody& body) {
  if (const auto* file = std::get_if<FileBody>(&body)) return file->bytes;
  return std::get<std::string>(body).size();
}

namespace {

using Uploaded = quorvel::core::Result<records::Asset, UploadError>;

// `length` bytes of a file from `start`, read as they go out, never held whole; a file still arriving
// is waited for. Its reads come from the HTTP engine's strand, one at a time.
class FileRange final : public cloud::http::Source {
 public:
  static quorvel::core::Result<std::shared_ptr<FileRange>, ReadFailure> open(const FileBody& file, std::uint64_t start,
                                                                             std::uint64_t length) {
    // O_CLOEXEC keeps the descriptor from being inherited by a program this process starts.
    int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is turned into text at once, before another call can overwrite it.
    if (fd < 0) return fail(ReadFailure{std::strerror(errno)});
    // A file the page is still sending is read as its parts arrive.
    return std::make_shared<FileRange>(fd, cloud::arriving_at(file.path), start, length);
  }

  FileRange(int fd, std::shared_ptr<cloud::Arriving> arriving, std::uint64_t start, std::uint64_t length)
      : fd_(fd), arriving_(std::move(arriving)), start_(start), length_(length) {}
  FileRange(const FileRange&) = delete;
  FileRange& operator=(const FileRange&) = delete;

  // The length of the range, not of the file: for a part it is that part's share.
  std::uint64_t size() const override { return length_; }

  // Answers a count of bytes, `later` when the next byte has not arrived yet, or `failed`. The
  // offset counts from the start of the range, and n is not cut to length_, so the reader has to
  // stay within size(). A count below n is normal; the reader asks again from the new offset.
  std::ptrdiff_t read(std::uint64_t offset, char* into, std::size_t n) override {
    const std::uint64_t at = start_ + offset;
    if (arriving_) {
      const std::uint64_t there = arriving_->there();
      if (there <= at) {
        if (!arriving_->broken() && !arriving_->whole()) {
          // Remembered for when_more, which is given no offset of its own.
          waiting_at_ = at;
          return later;
        }
        return failure("the file stopped coming");
      }
      // Cuts the read to what has arrived: with 100 bytes there and a read of 64 at 60, n becomes
      // 40. The subtraction cannot wrap, since there <= at has already returned above.
      n = static_cast<std::size_t>(std::min<std::uint64_t>(n, there - at));
    }
    for (;;) {
      // pread takes its position as an argument and leaves the descriptor's own alone, so no seek
      // is needed. A signal can interrupt it before it has read anything; that is no failure, and
      // the loop tries again.
      ssize_t got = ::pread(fd_.get(), into, n, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return failure(std::strerror(errno));
      // End of file inside the range means the file was cut after its size was taken. The request
      // has been promised size() bytes, so it cannot simply end here.
      if (got == 0) return failure("the file is shorter than it was");
      return got;
    }
  }

  // Goes with a read that answered `later`: the wake is registered for the position that read
  // stopped at. A file that is not arriving has nothing to wait for, so the wake runs at once,
  // inside this call.
  void when_more(std::function<void()> wake) override {
    if (arriving_) {
      arriving_->when_more(waiting_at_, std::move(wake));
    } else {
      wake();
    }
  }

  // Why a read failed, once one has.
  const std::optional<std::string>& failed_reading() const { return failed_; }

 private:
  // Keeps the first reason, as a later one may be a mere consequence, and returns the engine's
  // `failed` mark so that read can end with one statement.
  std::ptrdiff_t failure(std::string why) {
    if (!failed_) failed_ = std::move(why);
    return failed;
  }

  file_system::Descriptor fd_;
  std::shared_ptr<cloud::Arriving> arriving_;
  std::uint64_t start_;
  std::uint64_t length_;
  std::uint64_t waiting_at_ = 0;
  std::optional<std::string> failed_;
};

// The body of one request: the held bytes, or a range of the file read as it goes out. A failed read
// of the file is the upload's failure, whatever the request then answered.
template <class T>
awaitable<quorvel::core::Result<T, UploadError>> sent_range(
    const cloud::Scope& scope, Method method, std::string path, std::string content_type, const UploadBody& body,
    std::uint64_t offset, std::uint64_t length, cloud::Progress progress) {
  auto& client = scope.cloud->client();
  if (const auto* held = std::get_if<std::string>(&body)) {
    // substr throws when the offset lies past the end, hence the check; a length reaching past the
    // end is cut by substr itself.
    std::string bytes = offset >= held->size() ? std::string() : held->substr(offset, length);
    auto made = co_await cloud::upload<T>(client, method, org_path(scope, path), scope.token,
                                                       std::move(content_type), std::move(bytes), std::move(progress));
    if (!made.ok()) co_return fail(UploadError(std::move(made).error()));
    co_return std::move(made).value();
  }
  auto range = FileRange::open(std::get<FileBody>(body), offset, length);
  if (!range.ok()) co_return fail(UploadError(std::move(range).error()));
  // Held here as well as handed to the request, so that the source still exists to be asked about
  // its reads once the request is over.
  auto source = std::move(range).value();
  auto made = co_await cloud::upload_source<T>(client, method, org_path(scope, path), scope.token,
                                                            std::move(content_type), source, std::move(progress));
  // Asked before the request's own result, because a failed read also breaks the request, and that
  // error would hide the cause.
  if (auto why = source->failed_reading()) co_return fail(UploadError(ReadFailure{*why}));
  if (!made.ok()) co_return fail(UploadError(std::move(made).error()));
  co_return std::move(made).value();
}

// Three stages: a POST that yields the asset and upload ids, one PUT for each part, and a POST
// that finishes. The asset id forms the path, the upload id goes with each part, and the asset is
// taken by value because the parts read its body across many suspensions.
awaitable<Uploaded> in_parts(const cloud::Scope& scope, NewAsset asset, Progress progress) {
  auto& client = scope.cloud->client();
  const std::uint64_t size = size_of(asset.body);
  // The parts go one after another, yet each request's reports come from the runtime.
  auto shared = std::make_shared<std::pair<std::mutex, Progress>>();
  // Shared ownership lets a report that comes late still find the mutex and the callback, even if
  // this coroutine has already returned.
  shared->second = std::move(progress);

  const records::NewUpload start_body{asset.name, asset.mime, size, asset.purpose};
  cloud::Call start(Method::post, org_path(scope, "/assets/uploads"), scope.token);
  start.with_body(json::write(start_body));
  auto started_or = co_await cloud::send<records::StartedUpload>(client, std::move(start));
  if (!started_or.ok()) co_return fail(UploadError(std::move(started_or).error()));
  const auto started = std::move(started_or).value();

  const std::string upload_path = "/assets/uploads/" + encode(started.asset);
  // Division rounded up: 120 MiB gives 2 full parts and a remainder, so 3; 150 MiB divides evenly
  // and gives 3 with nothing added.
  const std::uint64_t parts = size / part_size + (size % part_size ? 1 : 0);
  records::FinishedUpload finished{started.upload, {}};
  // Part numbers in the path start at 1 while offsets start at 0, so part 3 begins at 100 MiB.
  for (std::uint64_t n = 1; n <= parts; ++n) {
    const std::uint64_t offset = (n - 1) * part_size;
    std::optional<UploadError> failure;
    cloud::Progress hook;
    // With no callback the hook stays empty; calling an empty std::function would throw.
    if (shared->second)
      hook = [shared, offset](std::size_t sent) {
        std::lock_guard guard(shared->first);
        // A request counts only its own bytes, so the part's offset is added: 10 MiB into part 2
        // is reported as 60 MiB.
        shared->second(offset + sent);
      };
    auto path = path_with_query(upload_path + "/" + std::to_string(n), {{"upload", started.upload}});
    // The last part takes what is left: for 120 MiB, part 3 has the offset 100 MiB and the length
    // min(50, 20) = 20 MiB.
    auto part = co_await sent_range<records::SentPart>(scope, Method::put, std::move(path), "application/octet-stream",
                                                       asset.body, offset, std::min(part_size, size - offset),
                                                       std::move(hook));
    if (part.ok())
      finished.parts.push_back(std::move(part).value());
    else
      failure.emplace(std::move(part).error());
    if (failure) {
      // Tells the server to drop the upload before the failure is returned. The answer to this
      // DELETE is ignored, so that the caller sees why the part failed and not how the cleanup
      // went.
      cloud::Call abandon(Method::del,
                          org_path(scope, path_with_query(upload_path, {{"upload", started.upload}})), scope.token);
      auto ignored = co_await cloud::send_no_content(client, std::move(abandon));
      (void)ignored;
      co_return fail(std::move(*failure));
    }
  }

  // Reached only when each part was accepted; the answers stand in part order, since they were
  // appended one after another.
  cloud::Call finish(Method::post, org_path(scope, upload_path), scope.token);
  finish.with_body(json::write(finished));
  auto made = co_await cloud::send<records::Asset>(client, std::move(finish));
  if (!made.ok()) co_return fail(UploadError(std::move(made).error()));
  co_return std::move(made).value();
}

}  // namespace

awaitable<Uploaded> upload(const cloud::Scope& scope, NewAsset asset, Progress progress) {
  // Exactly 100 MiB still goes in one request; one byte more makes three parts, the last of a
  // single byte.
  if (size_of(asset.body) > one_request_limit) co_return co_await in_parts(scope, std::move(asset), std::move(progress));
  auto path = path_with_query("/assets", {{"name", asset.name},
                                          {"purpose", std::string(json::to_word(asset.purpose))},
                                          {"source", std::string(json::to_word(asset.source))},
                                          {"sourceUrl", asset.source_url}});
  cloud::Progress hook;
  if (progress) hook = [progress = std::move(progress)](std::size_t sent) { progress(sent); };
  // Held bytes are moved into the request. Going through sent_range would copy them with substr,
  // up to 100 MiB a second time.
  if (auto* held = std::get_if<std::string>(&asset.body)) {
    auto made = co_await cloud::upload<records::Asset>(scope.cloud->client(), Method::post, org_path(scope, path),
                                                       scope.token, std::move(asset.mime), std::move(*held),
                                                       std::move(hook));
    if (!made.ok()) co_return fail(UploadError(std::move(made).error()));
    co_return std::move(made).value();
  }
  const std::uint64_t size = size_of(asset.body);
  // sent_range takes the body by reference; it stays valid because asset lives in this coroutine's
  // frame until the await is done.
  co_return co_await sent_range<records::Asset>(scope, Method::post, std::move(path), std::move(asset.mime), asset.body,
                                                0, size, std::move(hook));
}

Task<std::optional<records::Asset>> update(const cloud::Scope& scope, const std::string& id,
                                           const records::AssetChange& change) {
  return put<std::optional<records::Asset>>(scope, "/assets/" + encode(id), json::write(change));
}

Task<cloud::Fetched> file(const cloud::Scope& scope, const std::string& id, std::optional<std::string> range) {
  return download(scope, "/assets/" + encode(id) + "/file", std::move(range));
}

}  // namespace quorvel::remote::assets
