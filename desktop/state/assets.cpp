/*
 * Moves files between the organisation's library on the server and this machine. Two paths bring
 * files in: upload() answers with the asset or an error sentence, while run_upload() races a
 * tracked upload against its cancel and answers with an outcome. add_file, fetch_url_file and
 * pick_assets end in the first, upload_bytes and add_chosen_file in the second. Reading goes
 * through asset_bytes(), which cuts a single range out of cached blocks or passes the request on,
 * and download() builds on it. choose_files() has to run before add_chosen_file(), since it stores
 * the path that a token stands for.
 */
#include "state/assets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <mutex>

#include <boost/url/parse.hpp>

#include "base/app_handle.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/links.hpp"
#include "core/mime.hpp"
#include "core/texts.hpp"
#include "knowledge/fetch.hpp"
#include "transport/http.hpp"
#include "runtime/at_once.hpp"
#include "runtime/blocking.hpp"
#include "state/shared.hpp"
#include "text/percent.hpp"
#include "text/utf8.hpp"
#include "text/uuid.hpp"
#include "storage/descriptor.hpp"
#include "storage/logs.hpp"

namespace quorvel::state {

namespace records = quorvel::core::assets;
namespace json = quorvel::core::json;
using namespace asio::experimental::awaitable_operators;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;

namespace sentences {
// The answer of upload's note change, download, update and link when the server finds no asset
// under the id.
constexpr std::string_view no_such_asset = "there is no such asset: list_assets gives the library's";
}

std::string too_large(std::string_view name, std::uint64_t size, std::uint64_t limit_mb) {
  // Rounding up keeps the sentence from contradicting itself: one byte over 1 GiB is reported as
  // 1025 MB against a limit of 1024, not as 1024 MB.
  const std::uint64_t mb = size / (1024 * 1024) + (size % (1024 * 1024) ? 1 : 0);
  return std::string(name) + " is " + std::to_string(mb) + " MB: a file is at most " + std::to_string(limit_mb) + " MB";
}

// The path is split while still encoded and only its last part is decoded, so "/a/b%20c.png" gives
// "b c.png" and an encoded slash stays inside the name instead of splitting it. A path that ends
// in a slash has an empty last part and falls through to the host.
std::string file_name_of_url(std::string_view url) {
  auto parsed = boost::urls::parse_uri_reference(url);
  if (!parsed) return "download";
  std::string_view path = parsed->encoded_path();
  if (path.starts_with('/')) {
    auto last = path.substr(path.rfind('/') + 1);
    if (!last.empty()) return text::percent_decode(last);
  }
  if (parsed->has_authority() && !parsed->encoded_host().empty()) return std::string(parsed->encoded_host());
  return "download";
}

namespace {

// One byte range of a Range header: first and last positions, first only, or the last n bytes.
struct ByteRange {
  std::optional<std::uint64_t> first;
  std::optional<std::uint64_t> last;  // with first: the last position; alone: the suffix's length
};

// Reads "bytes=0-99" as {0, 99}, "bytes=100-" as {100, none} and "bytes=-500" as {none, 500}.
// Several ranges, a last position before the first, or text that isn't a number give none, and
// asset_bytes then hands the header to the server as it came.
std::optional<ByteRange> one_range(std::string_view value) {
  value = core::trim(value);
  if (!value.starts_with("bytes=")) return std::nullopt;
  value.remove_prefix(6);
  if (value.find(',') != std::string_view::npos) return std::nullopt;
  auto dash = value.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto first_text = core::trim(value.substr(0, dash));
  auto last_text = core::trim(value.substr(dash + 1));
  if (!first_text.empty()) {
    auto first = decimal_position(first_text);
    if (!first) return std::nullopt;
    if (last_text.empty()) return ByteRange{first, std::nullopt};
    auto last = decimal_position(last_text);
    if (!last || *last < *first) return std::nullopt;
    return ByteRange{first, last};
  }
  auto suffix = decimal_position(last_text);
  // A suffix of no bytes selects nothing, and a lone dash has no number to read; neither counts as
  // a range here.
  if (!suffix || *suffix == 0) return std::nullopt;
  return ByteRange{std::nullopt, suffix};
}

FileAnswer answered(cloud::Fetched fetched) {
  return FileAnswer{static_cast<std::uint16_t>(fetched.status), std::move(fetched.content_type),
                    std::move(fetched.content_range), std::move(fetched.bytes)};
}

FileAnswer not_satisfiable(std::uint64_t total) {
  return FileAnswer{416, std::nullopt, "bytes */" + std::to_string(total), {}};
}

// Reports an upload's progress to the page: the first count, then at most one each 100 ms, and
// always the one that reaches the size.
class ProgressReporter {
 public:
  using Emit = std::function<void(const records::UploadProgress&)>;
  ProgressReporter(std::string upload, std::uint64_t total, Emit emit)
      : upload_(std::move(upload)), total_(total), emit_(std::move(emit)) {}

  // A count that is skipped leaves last_ alone, so the 100 ms run from the last report sent and
  // not from the last count seen. Nothing here is locked: run_upload calls it under a mutex.
  void operator()(std::uint64_t sent) {
    const auto now = std::chrono::steady_clock::now();
    if (last_ && sent < total_ && now - *last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    emit_(records::UploadProgress{upload_, sent, total_});
  }

 private:
  std::string upload_;
  std::uint64_t total_;
  Emit emit_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

records::UploadOutcome failed(records::UploadFailure failure) { return records::Failed{std::move(failure)}; }

// A file's name as the dialog's path ends, with U+FFFD for bytes that are not UTF-8; empty when the
// path ends in no plain name.
std::string plain_name(const std::filesystem::path& path) {
  auto name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return {};
  return utf8::lossy(name);
}

// stat follows links, so the size is that of the file a link points to. The text in why is written
// only on failure, and errno is read right after the call before anything else can change it.
std::optional<std::uint64_t> size_on_disk(const std::filesystem::path& path, std::string* why = nullptr) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (why) *why = std::strerror(errno);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

// The name a download is saved under: trimmed, path separators and control characters as "-",
// nothing or a dot name as "download".
std::string download_name(std::string_view name) {
  std::string out(core::trim(name));
  if (out.empty()) return "download";
  // "a/b:c.png" becomes "a-b-c.png". The cast matters for names in UTF-8: their bytes from 0x80 up
  // are negative where char is signed, and would otherwise count as control characters.
  for (char& c : out)
    if (c == '/' || c == ':' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '-';
  if (out == "." || out == "..") return "download";
  return out;
}

// The number goes before the last extension: "photo.png" with 2 gives "photo (2).png" and
// "a.tar.gz" with 1 gives "a.tar (1).gz". A name whose only dot comes first, such as ".env", has
// no extension and becomes ".env (1)".
std::string numbered(const std::string& name, std::uint64_t n) {
  if (n == 0) return name;
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + " (" + std::to_string(n) + ")";
  return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

// Makes the folder and writes the file under the first free name, created anew: an entry that
// appears meanwhile, a link included, is never written through; the next number is taken.
Result<std::filesystem::path> save_new(const std::filesystem::path& folder, const std::string& asset_name,
                                       const std::string& bytes) {
  auto failure = [&](std::string_view why) {
    return fail("could not save " + asset_name + " to " + folder.string() + ": " + std::string(why));
  };
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return failure(ec.message());
  const std::string name = download_name(asset_name);
  // Only a name already taken leads to another turn; every other error, and success, returns from
  // inside the loop.
  for (std::uint64_t n = 0;; ++n) {
    auto path = folder / numbered(name, n);
    // O_EXCL makes the test for a free name and the creation a single step. Looking first and
    // opening afterwards would leave a gap in which another program could take the name.
    file_system::Descriptor fd{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (!fd.is_open()) {
      if (errno == EEXIST) continue;
      return failure(std::strerror(errno));
    }
    std::size_t written = 0;
    // One write may take fewer bytes than it was given, so the loop goes on from where the last
    // one stopped, and a call interrupted by a signal is simply made again.
    while (written < bytes.size()) {
      auto n_written = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
      if (n_written < 0) {
        if (errno == EINTR) continue;
        return failure(std::strerror(errno));
      }
      written += static_cast<std::size_t>(n_written);
    }
    // Some file systems report a failed write only on close, so its result decides whether the
    // file counts as saved.
    if (fd.close() != 0) return failure(std::strerror(errno));
    return path;
  }
}

}  // namespace

Assets::Assets(Shared& shared) : shared_(shared), transfers_(shared.executor), blocks_(shared.executor) {
  // Another session's file blocks are never served, nor kept in memory once it has ended.
  shared.on_session_change([this] { blocks_.clear(); });
}
Assets::~Assets() = default;

Task<records::AssetPage> Assets::list(records::AssetFilter filter, std::optional<std::string> from,
                                      std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const remote::assets::Filter asked{filter.kind,          filter.purpose,       filter.shipped,
                                     std::move(filter.tag), std::move(filter.search), std::move(from),
                                     std::clamp<std::uint32_t>(limit, 1, 100)};
  co_return co_await remote::assets::list(scope, asked);
}

Task<records::AssetPage> Assets::page(records::AssetFilter filter, std::optional<std::string> from) {
  return list(std::move(filter), std::move(from), 50);
}

Task<records::Asset> Assets::upload(remote::assets::NewAsset asset, std::optional<std::string> note) {
  QV_CO_TRY(auto scope, shared_.scope());
  // Copied now because asset is moved into the upload, and the sentence for an unreadable file
  // still needs the name.
  const std::string name = asset.name;
  remote::assets::Progress no_progress;
  auto uploaded = co_await remote::assets::upload(scope, std::move(asset), std::move(no_progress));
  if (!uploaded.ok()) {
    auto error = std::move(uploaded).error();
    // The error is either a local failure to read the body or the server's ApiError. Only the
    // latter goes through settle, with the token the request was sent with; another alternative in
    // this variant would need its own branch, since std::get throws on a mismatch.
    if (auto* read = std::get_if<remote::assets::ReadFailure>(&error))
      co_return fail(name + " can't be read: " + read->reason);
    co_return fail(remote::settle(*scope.cloud, std::get<cloud::ApiError>(std::move(error)), scope.token));
  }
  auto made = std::move(uploaded).value();
  // The file is in the library whatever becomes of its note, so the library has changed.
  shared_.announce({Topic::assets});
  if (!note || core::trim(*note).empty()) co_return made;
  records::AssetChange change;
  // The note is set by a second call, because it needs the id that the upload has just given. The
  // asset from that call replaces made in the answer, so the caller sees the note in it.
  change.note = json::Clearable<std::string>::to(*note);
  QV_CO_TRY(auto changed, co_await remote::assets::update(scope, made.id, change));
  if (!changed) co_return fail(std::string(sentences::no_such_asset));
  co_return std::move(*changed);
}

Task<records::Asset> Assets::add_file(std::string name, std::string mime, remote::assets::UploadBody body,
                                      records::Purpose purpose) {
  // Measured before body is moved into the asset. A file of exactly 1 GiB passes, and the 1024
  // given to too_large is largest_file in MB, so the two must change together.
  const auto size = remote::assets::size_of(body);
  if (size > largest_file) co_return fail(too_large(name, size, 1024));
  remote::assets::NewAsset asset{std::move(name), std::move(mime), std::nullopt, std::move(body), purpose,
                                 records::Source::upload};
  co_return co_await upload(std::move(asset), std::nullopt);
}

Task<records::Asset> Assets::fetch_url_file(std::string url, std::optional<std::string> name,
                                            std::optional<std::string> note, records::Purpose purpose,
                                            knowledge::Asker asker) {
  // The address is fetched and kept as parsed and written out: scheme and host in lower case, a path.
  auto parsed = core::links::parse_web_url(core::trim(url));
  if (!parsed) co_return fail(url + " isn't a web address");
  const std::string address = std::move(parsed->href);
  cloud::http::Request request;
  request.method = "GET";
  request.url = address;
  request.limit = std::chrono::seconds(300);
  request.connect_within_limit = true;
  request.redirects = knowledge::most_redirects;
  request.max_body = largest_fetched_file;
  request.refuse_declared_length = true;
  request.direct = true;
  // Only the assistant's requests are guarded, and this must happen before request is moved into
  // perform.
  if (asker == knowledge::Asker::assistant) knowledge::guard_public(request);
  cloud::http::Engine engine(co_await asio::this_coro::executor);
  auto answer = co_await engine.perform(std::move(request));
  using Failure = cloud::http::Response::Failure;
  // A refused hop also counts as no answer, so it is tested before the general case; the other way
  // round, the assistant would get the plain network sentence instead of the reason.
  if (answer.refused_hop && asker == knowledge::Asker::assistant && answer.failure == Failure::no_answer)
    co_return fail(knowledge::not_fetched(*answer.refused_hop));
  if (answer.failure == Failure::no_answer)
    co_return fail("can't fetch " + url + ": " + cloud::error_text(answer.failure_texts));
  // The status is judged before the size and completeness of the body, so an oversized or broken
  // error page is reported by its status and not as a file that is too large.
  if (answer.status >= 400 && answer.status <= 599)
    co_return fail("can't fetch " + url + ": it answered " + cloud::status_text(answer.status));
  // A redirect left unfollowed is no file: its body is the server's note about where it went.
  if (answer.status < 200 || answer.status > 299)
    co_return fail(url + " answered " + cloud::status_text(answer.status));
  // The name is settled here because the sentence for a file that is too large needs it. A given
  // name of white space counts as none.
  std::string file_name(core::trim(name.value_or("")));
  if (file_name.empty()) file_name = file_name_of_url(address);
  // Without a declared length the true size isn't known, so at least one byte over the limit is
  // assumed: this reads as 101 MB, where the limit itself would read as 100 MB and seem allowed.
  if (answer.failure == Failure::too_large)
    co_return fail(too_large(file_name,
                             answer.declared_length.value_or(std::max<std::uint64_t>(answer.body.size(), largest_fetched_file + 1)),
                             100));
  if (answer.failure == Failure::cut_short)
    co_return fail(url + " was cut short: " + cloud::error_text(answer.failure_texts));
  std::string mime;
  if (answer.content_type) {
    // "Image/PNG; charset=x" becomes "image/png". A value without a slash leaves mime empty, and
    // the name's extension decides, just as when no type was sent.
    std::string_view type = *answer.content_type;
    type = core::trim(type.substr(0, type.find(';')));
    if (type.find('/') != std::string_view::npos)
      for (char c : type) mime.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (mime.empty()) mime = std::string(core::mime::of_extension(file_name));
  remote::assets::NewAsset asset{std::move(file_name), std::move(mime), address, std::move(answer.body), purpose,
                                 records::Source::url};
  co_return co_await upload(std::move(asset), std::move(note));
}

// A cancel may arrive before the upload starts, so the transfer is checked before a scope is taken
// or anything is sent. Each way out is an UploadOutcome, never an error sentence in a Result as in
// upload().
awaitable<records::UploadOutcome> Assets::run_upload(remote::assets::NewAsset asset, Transfer transfer) {
  if (transfer.cancelled()) co_return failed(records::Cancelled{});
  auto scope = shared_.scope();
  if (!scope.ok()) co_return failed(records::Refused{scope.error().message});
  // May be null, in which case the progress counts are dropped and the upload runs as usual. The
  // callback captures this pointer and not the service.
  AppHandle* app = shared_.app;
  ProgressReporter reporter(transfer.id(), remote::assets::size_of(asset.body),
                            [app](const records::UploadProgress& progress) {
                              if (app) app->emit("upload-progress", json::write(progress));
                            });
  // A mutex can be neither copied nor moved, so the pair is built in place and held by a shared
  // pointer. The hook's copies then use one reporter and one last_ time, and calls from several
  // threads take turns.
  auto shared_reporter = std::make_shared<std::pair<std::mutex, ProgressReporter>>(std::piecewise_construct,
                                                                                    std::forward_as_tuple(),
                                                                                    std::forward_as_tuple(reporter));
  remote::assets::Progress hook = [shared_reporter](std::uint64_t sent) {
    std::lock_guard guard(shared_reporter->first);
    shared_reporter->second(sent);
  };
  auto uploading = remote::assets::upload(*scope, std::move(asset), std::move(hook));
  auto cancelling = transfer.until_cancelled();
  // The first to finish settles the outcome and the other is cancelled: index 0 is the upload,
  // index 1 the cancel. The transfer is ended in both cases before the result is looked at.
  auto first = co_await (std::move(uploading) || std::move(cancelling));
  transfer.end();
  if (first.index() == 1) co_return failed(records::Cancelled{});
  auto uploaded = std::get<0>(std::move(first));
  if (uploaded.ok()) {
    shared_.announce({Topic::assets});
    co_return records::Added{std::move(uploaded).value()};
  }
  auto error = std::move(uploaded).error();
  // The page gets only the kind of failure here; the reason that upload() puts into its sentence
  // is dropped.
  if (std::holds_alternative<remote::assets::ReadFailure>(error)) co_return failed(records::Unreadable{});
  auto api = std::get<cloud::ApiError>(std::move(error));
  switch (api.kind) {
    case cloud::ApiErrorKind::signed_out: {
      // A long upload may come back after a new sign-in: only the session it was sent with is forgotten.
      const auto refused = api.message;
      auto settled = remote::settle(*scope->cloud, std::move(api), scope->token);
      // The server's message was copied before api was moved, to be compared with what settle
      // gives back. A different message is logged only, and the page is told it is signed out
      // either way.
      if (settled.message != refused) logs::record(logs::Level::warn, "session-not-forgotten", settled.message);
      co_return failed(records::SignedOut{});
    }
    case cloud::ApiErrorKind::unreachable: co_return failed(records::Unreachable{});
    case cloud::ApiErrorKind::unavailable: co_return failed(records::ServerFailed{});
    // The remaining kinds keep the server's own message, as the page has no separate outcome for
    // them.
    default: co_return failed(records::Refused{std::move(api.message)});
  }
}

awaitable<records::UploadOutcome> Assets::upload_bytes(std::string upload, remote::assets::NewAsset asset) {
  // The page's upload id names the transfer, so it is the id that cancel_upload takes and that
  // each progress report carries.
  auto transfer = transfers_.begin(std::move(upload));
  if (remote::assets::size_of(asset.body) > largest_file) co_return failed(records::TooLarge{});
  co_return co_await run_upload(std::move(asset), std::move(transfer));
}

bool Assets::cancel_upload(std::string id) { return transfers_.cancel(id); }

// The page receives a token, name, type and size for each file, but not the path, which stays in
// transfers_. A file whose size can't be read is still listed, with size 0; add_chosen_file looks
// again and answers Unreadable if that still fails.
Task<std::vector<records::ChosenFile>> Assets::choose_files(bool media) {
  std::vector<records::ChosenFile> files;
  QV_CO_TRY(auto paths, co_await library_files(media));
  for (auto& path : paths) {
    auto name = plain_name(path);
    auto mime = std::string(core::mime::of_extension(name));
    records::ChosenFile chosen{text::uuid_v4(), std::move(name), std::move(mime), size_on_disk(path).value_or(0)};
    // Has to come before chosen is moved into the list, because the token is read from it.
    transfers_.put_chosen(chosen.token, std::move(path));
    files.push_back(std::move(chosen));
  }
  co_return files;
}

awaitable<records::UploadOutcome> Assets::add_chosen_file(std::string token, records::Purpose purpose) {
  // The token serves as the upload's id too, so the page can cancel with it and match progress to
  // the file.
  auto transfer = transfers_.begin(token);
  auto path = transfers_.chosen_path(token);
  if (transfer.cancelled()) co_return failed(records::Cancelled{});
  if (!path) co_return failed(records::Unreadable{});
  // Measured afresh, since the file may have grown, shrunk or gone since the dialog closed.
  auto size = size_on_disk(*path);
  if (!size) co_return failed(records::Unreadable{});
  if (*size > largest_file) co_return failed(records::TooLarge{});
  auto name = plain_name(*path);
  auto mime = std::string(core::mime::of_extension(name));
  remote::assets::NewAsset asset{std::move(name), std::move(mime), std::nullopt,
                                 remote::assets::FileBody{*path, *size}, purpose, records::Source::upload};
  auto outcome = co_await run_upload(std::move(asset), std::move(transfer));
  // The token is given up only once the file is in the library. After a cancel or a failure it
  // still leads to the path, so the page can try again without a new dialog.
  if (std::holds_alternative<records::Added>(outcome)) transfers_.forget_chosen(token);
  co_return outcome;
}

Task<std::vector<std::filesystem::path>> Assets::library_files(bool media) {
  std::vector<std::filesystem::path> paths;
  // With no app there is no dialog to show; the answer is the same empty list as for a cancelled
  // one.
  if (!shared_.app) co_return paths;
  OpenDialog dialog{"Add to your library", {}, true, false};
  if (media) {
    FileFilter filter{"Images and videos", {}};
    // The patterns ignore case, so "*.png" also lets "PHOTO.PNG" be chosen. Without media the
    // dialog gets no filter at all.
    for (std::string_view extension : {"png", "jpg", "jpeg", "gif", "webp", "avif", "heic", "svg", "mp4", "m4v", "mov", "webm"})
      filter.patterns.push_back(case_blind_pattern("*." + std::string(extension)));
    dialog.filters.push_back(std::move(filter));
  }
  auto chosen = co_await shared_.app->choose(std::move(dialog));
  if (!chosen) co_return paths;
  for (auto& entry : *chosen)
    if (entry) paths.push_back(std::move(entry).value());
  co_return paths;
}

// A file that fails doesn't stop the ones after it. A single failure still turns the whole answer
// into an error, although the files already added stay in the library, which is why the text ends
// by counting them.
Task<std::vector<records::Asset>> Assets::pick_assets(records::Purpose purpose, bool media) {
  QV_CO_TRY(auto paths, co_await library_files(media));
  std::vector<records::Asset> added;
  std::vector<std::string> failures;
  for (auto& path : paths) {
    auto name = path.filename().string();
    // Stricter than plain_name: a name that isn't UTF-8 is turned down here, not repaired with
    // U+FFFD.
    if (name.empty() || name == "." || name == ".." || !core::is_utf8(name)) {
      failures.push_back(path.string() + " isn't a file");
      continue;
    }
    std::string why;
    auto size = size_on_disk(path, &why);
    if (!size) {
      failures.push_back(name + " can't be read: " + why);
      continue;
    }
    if (*size > largest_file) {
      failures.push_back(too_large(name, *size, 1024));
      continue;
    }
    auto mime = std::string(core::mime::of_extension(name));
    remote::assets::NewAsset asset{std::move(name), std::move(mime), std::nullopt,
                                   remote::assets::FileBody{path, *size}, purpose, records::Source::upload};
    auto made = co_await upload(std::move(asset), std::nullopt);
    if (made.ok())
      added.push_back(std::move(made).value());
    else
      failures.push_back(made.error().message);
  }
  if (failures.empty()) co_return added;
  std::string text;
  // Failures are joined with ". " and the count follows: two failures and three files added read
  // "a isn't a file. b can't be read: why. The other 3 were added."
  for (const auto& failure : failures) text += (text.empty() ? "" : ". ") + failure;
  if (added.size() == 1) text += ". The other one was added.";
  if (added.size() > 1) text += ". The other " + std::to_string(added.size()) + " were added.";
  co_return fail(std::move(text));
}

Task<FileAnswer> Assets::asset_bytes(std::string id, std::optional<std::string> range) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto asked = range ? one_range(*range) : std::nullopt;
  if (!asked) {
    QV_CO_TRY(auto fetched, co_await remote::assets::file(scope, id, std::move(range)));
    co_return answered(std::move(fetched));
  }
  // A suffix range can't be placed until the size is known, so block 0 is read first for its
  // total.
  const std::uint64_t first_block = asked->first ? *asked->first / block_size : 0;
  auto head = co_await blocks_.block(scope, id, first_block);
  if (!head.ok() && first_block > 0) {
    // A first position past the file's end is not satisfiable, whatever the server says of its block.
    auto start = co_await blocks_.block(scope, id, 0);
    if (start.ok() && *asked->first >= (*start)->total) co_return not_satisfiable((*start)->total);
  }
  QV_CO_TRY(auto first, std::move(head));
  const std::uint64_t total = first->total;
  // An empty file has no byte to give for any range, and returning here keeps total - 1 from
  // wrapping round below.
  if (total == 0) co_return not_satisfiable(0);
  std::uint64_t start = 0, end = total - 1;
  if (asked->first) {
    if (*asked->first > total - 1) co_return not_satisfiable(total);
    start = *asked->first;
    if (asked->last) end = std::min(*asked->last, total - 1);
  } else {
    // The last 300 bytes of a file of 1000 start at 700 and run to 999; a suffix as long as the
    // file or longer gives all of it.
    start = *asked->last >= total ? 0 : total - *asked->last;
  }
  const std::uint64_t from_block = start / block_size, to_block = end / block_size;
  std::vector<std::shared_ptr<const Block>> blocks(static_cast<std::size_t>(to_block - from_block + 1));
  // Each block is stored in the slot of its own index, so the order in which they arrive doesn't
  // matter. The lambdas refer to locals of this coroutine, so fetching has to be awaited before
  // those go away.
  auto fetching = runtime::few_at_once<std::shared_ptr<const Block>>(
      blocks.size(), [&](std::size_t i) { return blocks_.block(scope, id, from_block + i); },
      [&](std::size_t i, std::shared_ptr<const Block>&& block) -> Result<void> {
        blocks[i] = std::move(block);
        return {};
      });
  QV_CO_CHECK(co_await std::move(fetching));
  std::string body;
  body.reserve(end - start + 1);
  for (std::uint64_t b = from_block; b <= to_block; ++b) {
    const auto& block = *blocks[b - from_block];
    // With blocks of 100 bytes, the range 250 to 420 takes bytes 50 to 99 of block 2, all of block
    // 3 and bytes 0 to 20 of block 4: 50 + 100 + 21 = 171 bytes, which is 420 - 250 + 1.
    const std::uint64_t base = b * block_size;
    const std::uint64_t from = start > base ? start - base : 0;
    const std::uint64_t to = std::min<std::uint64_t>(end + 1 - base, block.bytes.size());
    // A block that ends before the wanted start must stop here, as append would throw for a
    // position past its end.
    if (block.bytes.size() < from) co_return fail("the API sent a part of the file shorter than asked");
    if (to > from) body.append(block.bytes, from, to - from);
  }
  // The content range states exactly the bytes the body carries, should a block come back short.
  const std::uint64_t carried_end = body.empty() ? start : start + body.size() - 1;
  co_return FileAnswer{
      206, first->content_type,
      "bytes " + std::to_string(start) + "-" + std::to_string(carried_end) + "/" + std::to_string(total),
      std::move(body)};
}

Task<std::string> Assets::download(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  // The scope and id are parameters, not captures: a coroutine keeps its own copies of parameters,
  // while captures live only as long as the lambda object.
  auto record = [](cloud::Scope scope, std::string id) -> Task<records::Asset> {
    QV_CO_TRY(auto found, co_await remote::assets::asset(scope, id));
    if (!found) co_return fail(std::string(sentences::no_such_asset));
    co_return std::move(*found);
  };
  auto reading = record(scope, id);
  auto fetching = asset_bytes(id, std::nullopt);
  // The record, needed for the file's name, and the bytes are fetched side by side; nothing is
  // written to disk unless both succeed.
  QV_CO_TRY(auto both, co_await runtime::both(std::move(reading), std::move(fetching)));
  auto& [asset, file] = both;
  const auto folder = shared_.downloads_folder;
  auto save = [&folder, &name = asset.name, &body = file.body] { return save_new(folder, name, body); };
  // Writing the file may block, so it runs away from the coroutine's executor. The references in
  // save stay valid because this coroutine waits for it.
  auto saved = co_await runtime::run_blocking(save);
  QV_CO_TRY(auto path, std::move(saved));
  co_return utf8::lossy(path.string());
}

Task<records::Asset> Assets::update(std::string id, records::AssetChange change) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::assets::update(scope, id, change));
  if (!changed) co_return fail(std::string(sentences::no_such_asset));
  // Reached only when the server found and changed the asset, so a missing one announces nothing.
  shared_.announce({Topic::assets});
  co_return std::move(*changed);
}

Task<records::AssetLink> Assets::link(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await remote::assets::link(scope, id));
  if (!found) co_return fail(std::string(sentences::no_such_asset));
  // The server gives only a path, which is put after the client's base to make a full link.
  co_return records::AssetLink{scope.cloud->client().base() + found->path, found->expires};
}

}  // namespace quorvel::state
