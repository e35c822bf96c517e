/*
 * Turns what the user sends into a message on the server and a prompt for the agent. send_message
 * looks up the chat, the proposal and the snapshots, checks the images, posts the message, keeps
 * its files and then starts the agent's turn. The helpers write the passages that compose_prompt
 * sets after the message's text. The order matters: references, images and file contents are
 * checked before the post, because afterwards the message already stands in the chat. The
 * assistant's set of answering chats, changed under its lock, admits a chat only when it is not in
 * there yet.
 */
#include "state/send.hpp"

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <variant>

#include "agent/assistant.hpp"
#include "state/shared.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "knowledge/store.hpp"
#include "remote/chats.hpp"
#include "remote/notes.hpp"
#include "remote/proposals.hpp"
#include "remote/review.hpp"
#include "runtime/at_once.hpp"
#include "runtime/blocking.hpp"
#include "state/messages.hpp"
#include "state/snapshots.hpp"
#include "uploads/images.hpp"

namespace quorvel::state {

namespace json = quorvel::core::json;
namespace records = quorvel::core::chats;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;
using quorvel::core::messages::Attachment;
using quorvel::core::messages::AttachmentKind;
using quorvel::core::messages::AttachmentRef;

std::string send_sentences::too_many_references(std::size_t limit) {
  return "a message references at most " + std::to_string(limit) + " things";
}
std::string send_sentences::too_many_images(std::size_t limit) {
  return "a message carries at most " + std::to_string(limit) + " images";
}
std::string send_sentences::no_chat(const std::string& id) { return "no chat with id " + id; }
std::string send_sentences::no_proposal(const std::string& id) { return "no proposal with id " + id; }
std::string send_sentences::undescribed_proposal(const std::string& error) {
  return "could not describe the proposal: " + error;
}

namespace {

// `between` goes only between two parts: a single part comes back unchanged, and no parts give an
// empty string.
std::string join(const std::vector<std::string>& parts, std::string_view between) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += between;
    joined += parts[i];
  }
  return joined;
}

// The closing fence needs a line of its own, hence the line break after the JSON.
std::string fenced(const std::string& heading, const std::string& json_text) {
  return heading + "\n```json\n" + json_text + "\n```";
}

// Ideas and publications are taken from the variant by position, 0 and 1, so these numbers must
// follow the order of Attachment's alternatives; `std::get` throws on a mismatch. Other kinds go
// through `snapshot()`, with the kind's JSON name as their word. A publication is called a post in
// the sentence but keeps `publication:` in its reference.
std::string heading_of(const Attachment& attachment) {
  const auto kind = attachment.kind();
  if (kind == AttachmentKind::idea)
    return "The idea I referenced as idea:" + std::get<0>(attachment).id + ", as it stands now:";
  if (kind == AttachmentKind::publication)
    return "The post I referenced as publication:" + std::get<1>(attachment).id + ", as it stands now:";
  const auto word = json::write(kind).get<std::string>();
  return "The " + word + " I referenced as " + word + ":" + attachment.snapshot()->id + ", as it stands now:";
}

// Brings its own semicolon, because files_block appends it straight after the path. A copy with
// neither a kept text nor a failure adds nothing.
std::string text_note(const uploads::CopyText& text) {
  if (const auto* kept = std::get_if<uploads::TextKept>(&text)) return "; its text: " + kept->path.string();
  if (const auto* failed = std::get_if<uploads::TextFailed>(&text))
    return "; its text could not be taken out: " + failed->sentence;
  return {};
}

// Counts from 1, while files_block counts from 0. Two images read as "1. a (image/png); 2. b
// (image/jpeg)".
std::string images_line(const std::vector<records::Attached>& images) {
  std::string items;
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (i > 0) items += "; ";
    items += std::to_string(i + 1) + ". " + images[i].id + " (" + images[i].media_type + ")";
  }
  return "The images I sent with this message, in order, by id (to save one as a ref: add_refs, a file's "
         "`imageId`): " +
         items;
}

std::string files_block(const std::vector<uploads::KeptCopy>& files) {
  std::string block = "The files I sent, which my message names by place (file:0, file:1…); read each with Read:";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& file = files[i];
    block += "\n- file:" + std::to_string(i) + " \"" + file.name + "\" (" + file.media_type + ", " +
             size_text(file.bytes) + "): " + file.path.string() + text_note(file.text);
  }
  return block;
}

// The references once each, by kind and id, the first of equal ones kept in its place.
std::vector<AttachmentRef> unique_refs(std::vector<AttachmentRef> refs) {
  // The kind is part of the key, so idea 7, publication 7, idea 7 leaves idea 7 and publication 7.
  // The set takes a copy of the id, as the reference itself is moved out right after.
  std::set<std::pair<AttachmentKind, std::string>> seen;
  std::vector<AttachmentRef> unique;
  for (auto& ref : refs)
    if (seen.emplace(ref.kind, ref.id).second) unique.push_back(std::move(ref));
  return unique;
}

// No proposal counts as a success with an empty optional, so send_message can always await the
// same pair of tasks. A proposal that was named but cannot be described is a failure.
Task<std::optional<std::string>> proposal_lookup(Messages& messages, std::optional<std::string> proposal_id) {
  if (!proposal_id) co_return std::optional<std::string>();
  auto describing = messages.describe_proposal(std::move(*proposal_id));
  QV_CO_TRY(auto described, co_await std::move(describing));
  co_return std::optional<std::string>(std::move(described));
}

Task<std::vector<Attachment>> snapshots_lookup(Lookups state, std::vector<AttachmentRef> refs) {
  // One read for each reference, gathered first and then awaited together rather than one after
  // another.
  std::vector<Task<Attachment>> reads;
  reads.reserve(refs.size());
  for (auto& ref : refs) reads.push_back(attachment(state, std::move(ref)));
  auto resolving = runtime::all_of(std::move(reads));
  co_return co_await std::move(resolving);
}

// Adds the chat to the answering set under its lock, held for that alone; false when it was there.
bool register_answer(Assistant& assistant, const std::string& chat_id) {
  std::lock_guard guard(assistant.lock);
  // The insert asks and registers in one step, so of two sends racing for one chat only one gets
  // true.
  return assistant.answering_chats.insert(chat_id).second;
}

}  // namespace

Result<std::string> describe_attachment(const Attachment& attachment) {
  auto text = json::dump(json::write(attachment), json::Style::pretty);
  if (!text.ok()) return fail("could not describe what you referenced: " + text.error().message);
  return fenced(heading_of(attachment), *text);
}

std::string size_text(std::int64_t bytes) {
  constexpr std::int64_t mib = 1'048'576;
  char out[64];
  // From 1,048,576 bytes on, one decimal is given: 1,572,864 bytes read as "1.5 MB".
  if (bytes >= mib) {
    std::snprintf(out, sizeof out, "%.1f MB", static_cast<double>(bytes) / static_cast<double>(mib));
    return out;
  }
  // 1,536 bytes are 1.5 and round to "2 KB"; the lower bound makes an empty file "1 KB" instead of
  // "0 KB".
  const auto kb = std::max<long long>(1, std::llround(static_cast<double>(bytes) / 1024.0));
  return std::to_string(kb) + " KB";
}

std::string compose_prompt(const PromptParts& parts) {
  // A part the message lacks is left out rather than added empty, since an empty piece would still
  // get its own blank line from `join`.
  std::vector<std::string> pieces{parts.message.text};
  if (parts.proposal) pieces.push_back(*parts.proposal);
  if (!parts.references.empty()) pieces.push_back(join(parts.references, "\n\n"));
  if (parts.page)
    pieces.push_back("(The page I have open in Chrome: \"" + parts.page->title + "\", " + parts.page->url +
                     "; read it with the page tools, page id " + parts.page->id + ".)");
  if (!parts.message.images.empty()) pieces.push_back(images_line(parts.message.images));
  if (!parts.files.empty()) pieces.push_back(files_block(parts.files));
  return join(pieces, "\n\n");
}

// The reads run in turn because each needs an id from the one before: the proposal gives the
// activity, the activity gives the lead whose notes are read.
Task<std::string> Messages::describe_proposal(std::string proposal_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto proposal, co_await remote::proposals::proposal(scope, proposal_id));
  if (!proposal) co_return fail(send_sentences::no_proposal(proposal_id));
  QV_CO_TRY(auto activity, co_await remote::review::activity(scope, proposal->activity_id));
  std::vector<core::notes::Note> notes;
  // A missing proposal fails, a missing activity does not: it is written as null, and the notes
  // stay empty because there is no lead to read them for.
  if (activity) {
    QV_CO_TRY(auto read, co_await remote::notes::notes(scope, activity->lead_id));
    notes = std::move(read);
  }

  json::Value described = json::Value::object();
  described["proposal"] = json::write(*proposal);
  described["activity"] = activity ? json::write(*activity) : json::Value();
  described["leadNotes"] = json::write(notes);
  auto text = json::dump(described, json::Style::pretty);
  if (!text.ok()) co_return fail(send_sentences::undescribed_proposal(text.error().message));
  co_return "The proposal I mean (id " + proposal_id +
      "), with the activity it answers and my notes about the lead:\n```json\n" + *text + "\n```";
}

// Answers with the created message once the turn is started, without awaiting the agent's reply. A
// failure before `add_message` leaves nothing in the chat.
Task<records::Message> Messages::send_message(std::string chat_id, std::string text,
                                              std::optional<std::string> proposal_id,
                                              std::vector<AttachmentRef> attachments,
                                              std::vector<records::Sent> images,
                                              std::vector<records::FileToSend> files,
                                              std::optional<page::Page> page) {
  if (core::trim(text).empty()) co_return fail(send_sentences::nothing_written);
  QV_CO_TRY(auto scope, shared_.scope());
  // An early look that spares the requests. It registers nothing, so register_answer decides again
  // at the end.
  if (shared_.is_answering(chat_id)) co_return fail(send_sentences::busy);
  // Counted before duplicates are dropped, so the same thing referenced twice counts twice here.
  if (attachments.size() > core::messages::max_attachments)
    co_return fail(send_sentences::too_many_references(core::messages::max_attachments));
  // Decoded before any request, so a file that cannot be decoded ends the send early. The bytes
  // wait in `decoded` until the post has succeeded.
  QV_CO_TRY(auto decoded, uploads::decode_files(files));

  // The chat, the proposal and the snapshots at once; the first failure in time ends the send.
  auto chat_read = remote::chats::chat(scope, chat_id);
  // The lookup gets a copy of the proposal id, as the original is moved into the posting later.
  auto proposal_read = proposal_lookup(*this, proposal_id);
  auto snapshots_read = snapshots_lookup(lookups_, unique_refs(std::move(attachments)));
  auto rest = runtime::both(std::move(proposal_read), std::move(snapshots_read));
  auto lookups = runtime::both(std::move(chat_read), std::move(rest));
  QV_CO_TRY(auto looked_up, co_await std::move(lookups));
  auto& [shown, resolved] = looked_up;
  auto& [proposal, snapshots] = resolved;
  // An unknown chat is an empty answer, not a failed read, so it is told only after all the
  // lookups have succeeded.
  if (!shown) co_return fail(send_sentences::no_chat(chat_id));

  std::vector<std::string> references;
  references.reserve(snapshots.size());
  for (const auto& snapshot : snapshots) {
    // The passages are written here because the snapshots are moved into the posting below.
    QV_CO_TRY(auto passage, describe_attachment(snapshot));
    references.push_back(std::move(passage));
  }

  if (images.size() > max_images) co_return fail(send_sentences::too_many_images(max_images));
  std::vector<records::Image> checked;
  checked.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The place is passed counting from 1, as images_line numbers them. One image that does not
    // pass ends the send before the post.
    QV_CO_TRY(auto image, images::check(i + 1, images[i]));
    checked.push_back(std::move(image));
  }

  // Kept before the post: a page stays in the store whatever follows.
  std::shared_ptr<const page::KeptPage> kept_page;
  if (page) kept_page = page::keep_page(kept_pages_, *page);

  remote::chats::NewMessage posting{.role = core::messages::Role::user,
                                    .text = std::move(text),
                                    .proposal_id = std::move(proposal_id),
                                    .page = std::nullopt,
                                    .images = {},
                                    .files = std::move(files),
                                    .attachments = std::move(snapshots),
                                    .compacted = std::nullopt};
  // The server gets only the title and the address; the id for the page tools goes into the prompt
  // alone.
  if (kept_page) posting.page = records::PageRef{kept_page->title, kept_page->url};
  posting.images.reserve(checked.size());
  // Copied, not moved: the same checked images go to the agent as the turn's pictures.
  for (const auto& image : checked) posting.images.push_back(records::Sent{image.media_type, image.data});
  QV_CO_TRY(auto created, co_await remote::chats::add_message(scope, chat_id, posting));

  const auto& folder = shared_.knowledge_store->folder();
  // Captures by reference, which holds because this coroutine awaits the work before its locals
  // go. The decoded files are moved out, so it can run only once.
  auto keep = [&] { return uploads::keep_files(folder, chat_id, created, std::move(decoded)); };
  auto keeping = runtime::run_blocking(std::move(keep));
  // The message is posted by now: a file that could not be kept fails its turn, in the chat.
  auto kept_files = co_await std::move(keeping);

  // PromptParts mostly holds references, so `created`, `proposal`, `references` and `kept_files`
  // must outlive it. The message is the server's, as the prompt names images by the ids found
  // there.
  const PromptParts parts{.message = created,
                          .proposal = proposal,
                          .references = references,
                          .page = kept_page.get(),
                          .files = kept_files.copies};
  auto prompt = compose_prompt(parts);

  // Other sends can run during the awaits above, so the first look at the chat no longer counts;
  // the insert settles it. It must come before the start, so that a chat is marked before its turn
  // begins.
  if (!register_answer(*shared_.assistant, chat_id)) co_return fail(send_sentences::busy);
  // The turn also gets the refused files, so a file that was not kept is dealt with there and does
  // not fail the send.
  assistant::start(shared_.assistant, assistant::Turn{.chat_id = chat_id,
                                                      .text = std::move(prompt),
                                                      .pictures = std::move(checked),
                                                      .brought_files = !created.files.empty(),
                                                      .refused_files = std::move(kept_files.refused)});
  shared_.announce({Topic::chats});
  co_return created;
}

}  // namespace quorvel::state
