/*
 * Turns texts into one-line titles, and publications, ideas and other things into the snapshots a
 * message keeps. A title is made in stages: without_markup walks the text and asks markup_at about
 * each "@[", then title_of picks the first line and cuts it by characters. Attachments rest on one
 * invariant, that the index of the variant's alternative is the number of its AttachmentKind.
 * Nothing here keeps state between calls.
 */
#include "core/messages.hpp"

#include <cassert>
#include <type_traits>

#include "core/ideas.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::messages {

QV_JSON_DEFINE(IdeaSnapshot)
QV_JSON_DEFINE(PublicationSnapshot)
QV_JSON_DEFINE(Snapshot)
QV_JSON_DEFINE(Role)
QV_JSON_DEFINE(ToolStatus)
QV_JSON_DEFINE(Compacted)
QV_JSON_DEFINE(Attachment)
QV_JSON_DEFINE(AttachmentRef)

Attachment Attachment::of(AttachmentKind kind, Snapshot snapshot) {
  // Ideas and publications keep snapshots of their own shape.
  assert(kind != AttachmentKind::idea && kind != AttachmentKind::publication);
  // Six alternatives have the same type, so the type alone can't select one and the index must be
  // given. kind() casts that index back: an asset stored at 3 reads back as asset. A new or moved
  // kind needs the enum, the variant's list and these indexes changed together.
  switch (kind) {
    using enum AttachmentKind;
    case asset: return Attachment(std::in_place_index<3>, std::move(snapshot));
    case channel: return Attachment(std::in_place_index<4>, std::move(snapshot));
    case member: return Attachment(std::in_place_index<5>, std::move(snapshot));
    case setting: return Attachment(std::in_place_index<6>, std::move(snapshot));
    case strategy: return Attachment(std::in_place_index<7>, std::move(snapshot));
    // Here default stands for lead, at index 2.
    default: return Attachment(std::in_place_index<2>, std::move(snapshot));
  }
}

const Snapshot* Attachment::snapshot() const {
  if (index() < 2) return nullptr;
  // The lambda is compiled for all three alternative types, and without if constexpr the idea and
  // publication cases would not convert to the return type. The pointer leads into this
  // attachment, so it must not outlive it.
  return std::visit(
      [](const auto& alt) -> const Snapshot* {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(alt)>, Snapshot>)
          return &alt;
        else
          return nullptr;
      },
      static_cast<const variant&>(*this));
}

namespace {

// So idea and issue-label pass, while Idea, idea2 and -idea do not.
bool is_kind(std::string_view kind) {
  if (kind.empty() || kind[0] < 'a' || kind[0] > 'z') return false;
  for (char c : kind)
    if ((c < 'a' || c > 'z') && c != '-') return false;
  return true;
}

// The markup "@[label](kind:id)" whose label starts at from; on success its label, with the
// escapes resolved, and the offset just past its ")".
std::optional<std::pair<std::string, std::size_t>> markup_at(std::string_view text, std::size_t from) {
  // A backslash makes the next byte part of the label as it is, so `a \] b` gives `a ] b` and the
  // loop does not stop at that bracket. Copying byte by byte keeps UTF-8 whole, as its multi-byte
  // characters contain no ASCII bytes.
  std::string label;
  std::size_t i = from;
  for (;; ++i) {
    if (i >= text.size()) return std::nullopt;
    if (text[i] == ']') break;
    if (text[i] == '\\') {
      if (++i >= text.size()) return std::nullopt;
    }
    label.push_back(text[i]);
  }
  if (i + 1 >= text.size() || text[i + 1] != '(') return std::nullopt;
  // Escapes count only in the label: the first ")" ends the markup, so an id can't contain one.
  auto close = text.find(')', i + 2);
  if (close == std::string_view::npos) return std::nullopt;
  auto inside = text.substr(i + 2, close - i - 2);
  // Splits at the first colon, so `issue-label:a:b` has the id `a:b`.
  auto colon = inside.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto id = inside.substr(colon + 1);
  if (!is_kind(inside.substr(0, colon)) || id.empty() || has_white_space(id)) return std::nullopt;
  return std::pair{std::move(label), close + 1};
}

std::string without_markup(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    auto at = text.find("@[", i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      return out;
    }
    out.append(text.substr(i, at - i));
    if (auto markup = markup_at(text, at + 2)) {
      out.append(markup->first);
      i = markup->second;
    } else {
      // Copies just the two opening characters and searches on right behind them, so valid markup
      // further inside the failed piece is still found. Both branches move i forward, which ends
      // the loop.
      out.append("@[");
      i = at + 2;
    }
  }
}

}  // namespace

// Markup goes first, so that kinds and ids don't use up the sixty characters. The views below
// point into plain, hence the copy into a string on return.
std::string title_of(std::string_view text) {
  auto plain = without_markup(text);
  auto rest = trim(plain);
  auto line = rest.substr(0, rest.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  line = trim(line);
  if (count_chars(line) <= title_chars) return std::string(line);
  // With 59 letters, a space and "bcd", the cut holds the letters and the space, and ends before
  // that space. Without a space it stays at sixty characters; the "…" comes on top of them.
  auto cut = take_chars(line, title_chars);
  if (auto space = cut.rfind(' '); space != std::string_view::npos) cut = cut.substr(0, space);
  return std::string(trim_end(cut)) + "…";
}

PublicationSnapshot Snapshot::of_publication(const publications::Publication& publication, std::int64_t taken_at) {
  // Filled by position: the two empty braces are files and tags, added below. A new field in the
  // struct must be matched here in the same place.
  PublicationSnapshot snapshot{publication.id,          publication.status, publication.content,
                               publication.channels,    publication.scheduled_at,
                               publication.first_comment, {}, {}, taken_at};
  for (const auto& medium : publication.media) snapshot.files.push_back(medium.name.value_or("A file"));
  for (const auto& tag : publication.tags) snapshot.tags.push_back(tag.name);
  return snapshot;
}

// Needs the full Idea from core/ideas.hpp, as the header only declares its name.
IdeaSnapshot Snapshot::of_idea(const ideas::Idea& idea, std::int64_t taken_at) {
  IdeaSnapshot snapshot{idea.id, idea.body, {}, taken_at};
  for (const auto& tag : idea.tags) snapshot.tags.push_back(tag.name);
  return snapshot;
}

}  // namespace quorvel::core::messages
