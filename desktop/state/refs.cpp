/*
 * Lists, reads, tags, edits and saves refs by turning each call into requests to the API server
 * under a scope taken from the shared state. The longest path is add: it counts and checks the
 * whole batch, reads the links, turns files into library assets, then saves the posts one by one
 * through save_post and sends all the rest in a single body. save_post itself leans on list,
 * set_note and tag, and add_file is an upload followed by an add of one file. Their order matters,
 * since what can be refused early is refused before the first ref is stored.
 */
#include "state/refs.hpp"

#include <algorithm>
#include <iterator>

#include "transport/cloud.hpp"
#include "core/base64.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "knowledge/fetch.hpp"
#include "remote/chats.hpp"
#include "transport/api_error.hpp"
#include "transport/client.hpp"
#include "transport/http.hpp"
#include "remote/refs.hpp"
#include "runtime/blocking.hpp"
#include "state/assets.hpp"
#include "state/shared.hpp"
#include "storage/logs.hpp"
#include "unfurl/unfurl.hpp"

namespace quorvel::state {

namespace refs = quorvel::core::refs;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;
using json = nlohmann::ordered_json;
using knowledge::Asker;

namespace {

// A chat image's name keeps this many characters of its title, before the extension.
constexpr std::size_t longest_image_name = 190;
// Used when a post's author has no name or a blank one, so that the names and notes of its copied
// pictures still read as sentences.
constexpr std::string_view no_name_author = "A LinkedIn member";

// A limit of 0 becomes 1 and one of 500 becomes 100; anything between passes unchanged.
std::uint32_t bounded(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, 100); }

// The match is exact. Any other media type gives an empty string, so the name goes without an
// extension.
std::string extension_of(std::string_view media_type) {
  if (media_type == "image/jpeg") return ".jpg";
  if (media_type == "image/webp") return ".webp";
  if (media_type == "image/png") return ".png";
  if (media_type == "image/gif") return ".gif";
  return "";
}

// Cut first, extension last: a long title loses its tail but not its extension. The trim follows
// the cut because the cut can fall just after a space, which would then stand before the dot. A
// PNG without a title becomes "Image.png".
std::string image_name(const std::optional<std::string>& title, std::string_view media_type) {
  std::string name = core::tidy_text(title).value_or("Image");
  name = std::string(core::trim_end(logs::cut(name, longest_image_name)));
  return name + extension_of(media_type);
}

// The page of one link, read into what it names itself; a login wall's page is never read.
Task<refs::NewLink> read_link(const refs::LinkToAdd& item, Asker asker) {
  QV_CO_TRY(auto address, knowledge::parse_link(item.url));
  const std::string shown = address.href;
  cloud::http::Request request;
  request.method = "GET";
  request.url = shown;
  // No Accept of the client's own either: the request carries the user agent alone.
  request.headers = {"User-Agent: " + std::string(knowledge::page_agent), "Accept:"};
  request.limit = knowledge::fetch_timing().whole;
  request.connect_within_limit = true;
  request.redirects = knowledge::most_redirects;
  request.max_body = knowledge::largest_page;
  request.direct = true;
  // The guard is for the assistant's links alone; one added from the window goes without it. It
  // has to be on the request before perform, which takes the request by move.
  if (asker == Asker::assistant) knowledge::guard_public(request);
  cloud::http::Engine engine(co_await asio::this_coro::executor);
  auto answer = co_await engine.perform(std::move(request));
  using Failure = cloud::http::Response::Failure;
  // No answer leaves no status or page to judge, so it is dealt with before either is looked at. A
  // hop refused on the assistant's behalf gives its own reason in place of the general transport
  // text.
  if (answer.failure == Failure::no_answer) {
    if (answer.refused_hop && asker == Asker::assistant) co_return fail(knowledge::not_fetched(*answer.refused_hop));
    co_return fail("could not open " + shown + ": " + cloud::error_text(answer.failure_texts));
  }
  refs::NewLink link;
  auto reached = core::links::parse_web_url(answer.effective_url);
  // The wall is looked for in the address the redirects ended at, and before the status check: a
  // wall that answers with an error status still yields a link. That link is made from the address
  // asked for, not from the wall's.
  if (reached && knowledge::looks_like_login_wall(*reached)) {
    link = unfurl::unfurl(address, "", "");
  } else {
    // The status comes before the broken-off body, so an error page that was also cut short is
    // reported by its status.
    if (answer.status < 200 || answer.status > 299)
      co_return fail(shown + " answered " + cloud::status_text(answer.status));
    if (answer.failure == Failure::cut_short)
      co_return fail("could not open " + shown + ": " + cloud::error_text(answer.failure_texts));
    // A body past the mark (too_large) is read as far as it came: its first 10 MiB and the chunk after.
    const std::string type = answer.content_type.value_or("text/html");
    const std::string body = std::move(answer.body);
    // Reading a large page takes time, so it goes through run_blocking. The lambda borrows
    // address, type and body, which stay valid because this coroutine's frame holds them until the
    // await is over.
    link = co_await runtime::run_blocking([&] { return unfurl::unfurl(address, type, body); });
  }
  // The note goes on last because both branches above assign the whole link and would wipe it.
  link.note = core::tidy_text(item.note);
  co_return link;
}

// Posts are absent because add has already saved them through save_post. The single tagIds list
// serves every ref in the body.
json rest_body(const refs::RefsToAdd& refs, const std::vector<refs::NewLink>& links,
               const std::vector<refs::NewFile>& files) {
  json body = json::object();
  body["activities"] = core::json::write(refs.activities);
  body["links"] = core::json::write(links);
  body["texts"] = core::json::write(refs.texts);
  body["files"] = core::json::write(files);
  body["tagIds"] = refs.tag_ids;
  return body;
}

// Whether the body can be sent: the writer refuses text that is not UTF-8.
Result<void> sendable(const json& body, std::string_view what) {
  auto text = core::json::dump(body);
  if (!text) return fail(std::string(what) + " can't be sent (" + text.error().message + ")");
  return {};
}

// Media that is neither an image nor a video counts as having no copy, so a post with nothing else
// answers false for each item.
bool has_copy(const refs::Media& media) {
  if (const auto* image = std::get_if<refs::Image>(&media)) return image->asset_id.has_value();
  if (const auto* video = std::get_if<refs::Video>(&media)) return video->asset_id.has_value();
  return false;
}

}  // namespace

Task<refs::RefPage> Refs::list(refs::RefFilter filter, std::optional<std::string> from, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::refs::list(scope, filter, from, bounded(limit));
}

Task<refs::PagePart> Refs::read(std::string id, std::uint64_t from) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto page, co_await remote::refs::page(scope, id));
  if (!page) co_return fail(std::string(refs_said::no_page));
  // The whole page is asked for on each call and the part is cut out here, so reading on from a
  // later character asks for it again.
  co_return refs::page_part(page->text, from);
}

Task<refs::Ref> Refs::tag(std::string id, std::vector<std::string> tag_ids) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::refs::tag(scope, id, tag_ids));
  if (!changed) co_return fail(std::string(refs_said::no_ref));
  // Comes after the check above, so an unknown id announces nothing.
  shared_.announce({Topic::refs});
  co_return std::move(*changed);
}

Task<refs::Ref> Refs::set_note(std::string id, std::optional<std::string> note) {
  const auto trimmed = core::tidy_text(note);
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::refs::set_note(scope, id, trimmed));
  if (!changed) co_return fail(std::string(refs_said::no_ref));
  shared_.announce({Topic::refs});
  co_return std::move(*changed);
}

Task<refs::Ref> Refs::update(std::string id, refs::RefChange change) {
  // Every key goes, a null one keeping what the ref had.
  json body = json::object();
  // A change of the title alone to "Plan" goes out as {"title":"Plan","url":null,"source":null}.
  body["title"] = change.title ? json(*change.title) : json(nullptr);
  body["url"] = change.url ? json(*change.url) : json(nullptr);
  body["source"] = change.source ? json(*change.source) : json(nullptr);
  // Checked before the scope is taken, so text that can't be written fails without a request.
  QV_CO_CHECK(sendable(body, "the change"));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::refs::update(scope, id, body));
  if (!changed) co_return fail(std::string(refs_said::no_file_ref));
  shared_.announce({Topic::refs});
  co_return std::move(*changed);
}

Task<refs::NewFile> Refs::resolve_file(refs::FileToAdd file) {
  // The two are equal when both ids are given or neither is, and both cases are refused.
  if (file.asset_id.has_value() == file.image_id.has_value()) co_return fail(std::string(refs_said::one_id));
  refs::NewFile resolved{.asset_id = file.asset_id.value_or(""),
                         .title = file.title,
                         .url = file.url,
                         .source = file.source,
                         .note = file.note};
  // A file already in the library needs no request, not even a scope. Past this line the id is an
  // image's, and asset_id stays empty until the upload gives it one.
  if (file.asset_id) co_return resolved;
  const std::string& id = *file.image_id;
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto image, co_await remote::chats::image(scope, id));
  if (!image)
    co_return fail("no image with id " + id +
                   ": the ids are those of the images the user sent, as their message lists them");
  auto bytes = core::base64::decode(image->data);
  if (!bytes) co_return fail("image " + id + " is not valid base64");
  std::string name = image_name(file.title, image->media_type);
  std::string type = image->media_type;
  QV_CO_TRY(auto asset, co_await assets_.add_file(std::move(name), std::move(type), std::move(*bytes),
                                                  core::assets::Purpose::reference));
  resolved.asset_id = asset.id;
  co_return resolved;
}

// The note and the tags need the ref's id, so they follow as requests of their own once the post
// is saved. Each answer replaces ref, so the caller gets the ref as the last change left it.
Task<refs::Ref> Refs::save_post(refs::Post post, std::optional<std::string> note, std::vector<std::string> tag_ids,
                                Asker asker) {
  QV_CO_CHECK(refs::check_post_urn(post));
  // Works through pointers to change the six fields in place. A name of spaces alone becomes none
  // here, which is what lets no_name_author take over below.
  for (auto* part : {&post.author.name, &post.author.url, &post.author.picture_url, &post.author.headline,
                     &post.context, &post.text})
    *part = core::tidy_text(*part);

  refs::RefFilter by_urn{.urn = post.urn};
  const std::optional<std::string> first;
  // The empty cursor asks for the first page, and one ref is enough to tell whether this URN is
  // saved.
  QV_CO_TRY(auto saved, co_await list(by_urn, first, 1));
  const refs::Ref* before = saved.refs.empty() ? nullptr : &saved.refs.front();
  // One copied picture is enough to keep the saved media whole: a post saved with three pictures,
  // one of them copied, keeps those three as they were, and nothing is fetched again.
  if (before && std::ranges::any_of(before->media, has_copy)) {
    post.media = before->media;
  } else {
    const std::string author = post.author.name.value_or(std::string(no_name_author));
    // Counts skipped items too, so the number is the item's place in the post: after one item with
    // no picture, the next is "picture 2".
    std::size_t number = 0;
    for (auto& media : post.media) {
      ++number;
      // Points at the asset id inside the media item, so the id written after the await lands in
      // the post that is sent. The pointer holds because post.media isn't resized in the loop. A
      // video offers its cover; an item that leaves either variable unset is skipped.
      std::optional<std::string>* copy = nullptr;
      std::optional<std::string> from;
      if (auto* image = std::get_if<refs::Image>(&media)) from = image->url, copy = &image->asset_id;
      if (auto* video = std::get_if<refs::Video>(&media)) from = video->cover_url, copy = &video->asset_id;
      if (!copy || !from) continue;
      std::optional<std::string> name = author + "'s post, picture " + std::to_string(number);
      std::optional<std::string> said = "From " + author + "'s LinkedIn post: " + post.url;
      std::string address = *from;
      // A picture that can't be copied keeps LinkedIn's link alone; the post is saved all the same.
      auto asset = co_await assets_.fetch_url_file(std::move(address), std::move(name), std::move(said),
                                                   core::assets::Purpose::reference, asker);
      if (asset) *copy = asset->id;
    }
  }

  // Written only now, so that the body carries the asset ids set in the loop.
  const json body = core::json::write(post);
  QV_CO_CHECK(sendable(body, "the post"));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto ref, co_await remote::refs::save_post(scope, body));
  shared_.announce({Topic::refs});
  // A blank note is sent all the same: it takes off the note the ref had.
  if (note) {
    std::string id = ref.id;
    QV_CO_TRY(auto noted, co_await set_note(std::move(id), std::move(note)));
    ref = std::move(noted);
  }
  if (!tag_ids.empty()) {
    std::string id = ref.id;
    QV_CO_TRY(auto tagged, co_await tag(std::move(id), std::move(tag_ids)));
    ref = std::move(tagged);
  }
  co_return ref;
}

// Works in two stages. Until the first post is sent no ref has been stored, and an error goes back
// as it is; from then on every error passes through failed, which adds the ids already saved.
Task<std::vector<refs::Ref>> Refs::add(refs::RefsToAdd refs, Asker asker) {
  const std::size_t n =
      refs.posts.size() + refs.activities.size() + refs.links.size() + refs.texts.size() + refs.files.size();
  if (n == 0) co_return fail(std::string(refs_said::nothing_to_save));
  // All five kinds count together: 20 posts and 31 links make 51 and are refused.
  if (n > most_refs_at_once) co_return fail("save at most " + std::to_string(most_refs_at_once) + " refs at once");
  // save_post checks the URN again. Checking all of them here keeps a bad third one from coming to
  // light after two posts are saved.
  for (const auto& item : refs.posts) {
    QV_CO_CHECK(refs::check_post_urn(item.post));
  }

  std::vector<refs::NewLink> links;
  for (const auto& item : refs.links) {
    QV_CO_TRY(auto link, co_await read_link(item, asker));
    links.push_back(std::move(link));
  }
  std::vector<refs::NewFile> files;
  // Each item is moved out, so refs.files is spent after this loop; rest_body takes the resolved
  // list instead.
  for (auto& item : refs.files) {
    QV_CO_TRY(auto file, co_await resolve_file(std::move(item)));
    files.push_back(std::move(file));
  }

  std::vector<refs::Ref> answer;
  // The posts saved before a failure stay saved: the sentence names them, so they can be found.
  const auto failed = [&answer](quorvel::core::Error error) {
    // With r1 and r2 saved, "timed out" becomes "timed out (saved before it: r1, r2)". With none
    // saved the message is unchanged.
    if (!answer.empty()) {
      error.message += " (saved before it: ";
      for (std::size_t i = 0; i < answer.size(); ++i) error.message += (i ? ", " : "") + answer[i].id;
      error.message += ")";
    }
    return fail(std::move(error));
  };
  for (auto& item : refs.posts) {
    // The tags are copied for each post, not moved, because the next post and the shared body need
    // them too.
    auto saved = co_await save_post(std::move(item.post), std::move(item.note), refs.tag_ids, asker);
    if (!saved) co_return failed(std::move(saved).error());
    answer.push_back(std::move(*saved));
  }

  if (!refs.activities.empty() || !links.empty() || !refs.texts.empty() || !files.empty()) {
    const json body = rest_body(refs, links, files);
    // These steps test their results by hand, since the macros would return the error without the
    // ids that failed adds.
    if (auto written = sendable(body, "the refs"); !written) co_return failed(std::move(written).error());
    auto scope = shared_.scope();
    if (!scope) co_return failed(std::move(scope).error());
    auto rest = co_await remote::refs::add(*scope, body);
    if (!rest) co_return failed(std::move(rest).error());
    std::ranges::move(rest->refs, std::back_inserter(answer));
  }
  shared_.announce({Topic::refs});
  co_return answer;
}

Task<refs::Ref> Refs::add_file(std::string name, std::string mime, remote::assets::UploadBody body) {
  // The upload comes first because the ref needs its asset id; if the add then fails, the file is
  // already in the library.
  QV_CO_TRY(auto asset, co_await assets_.add_file(std::move(name), std::move(mime), std::move(body),
                                                  core::assets::Purpose::reference));
  refs::RefsToAdd one;
  one.files.push_back(refs::FileToAdd{.asset_id = asset.id});
  // A batch without links or posts doesn't consult the asker, so its value changes nothing here.
  QV_CO_TRY(auto saved, co_await add(std::move(one), Asker::window));
  if (saved.empty()) co_return fail(std::string(refs_said::no_ref_for_file));
  co_return std::move(saved.front());
}

}  // namespace quorvel::state
