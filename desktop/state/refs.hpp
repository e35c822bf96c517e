#pragma once
// The refs service: the organisation's saved refs (posts, links, texts, files) on the API server.
// Reads announce nothing; a write that the server accepted announces `refs`. Saving reads every
// link and resolves every file before anything is stored, so a bad one leaves no ref behind.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/refs.hpp"
#include "knowledge/asker.hpp"
#include "remote/assets.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/refs.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;
class Assets;

// The ref service's fixed sentences.
namespace refs_said {
inline constexpr std::string_view no_ref = "there is no such ref: list_refs gives the org's";
inline constexpr std::string_view no_file_ref =
    "there is no such file ref: only a file's title, url and source change; list_refs gives the org's";
inline constexpr std::string_view no_page =
    "that ref has no page kept: only a link's is, when it could be read; get_ref gives the rest";
inline constexpr std::string_view nothing_to_save = "give the posts, activities, links, texts or files to save";
inline constexpr std::string_view one_id =
    "give each file one id: its assetId in the library, or the imageId of an image sent in the chat";
inline constexpr std::string_view no_ref_for_file = "the file was kept, but no ref was saved for it";
}  // namespace refs_said

// At most this many posts, activities, links, texts and files together in one save.
inline constexpr std::size_t most_refs_at_once = 50;

class Refs {
 public:
  Refs(Shared& shared, Assets& assets) : shared_(shared), assets_(assets) {}

  // One page; the limit is put into 1 to 100.
  Task<core::refs::RefPage> list(core::refs::RefFilter filter, std::optional<std::string> from, std::uint32_t limit);
  // The part of the kept page from character `from` on.
  Task<core::refs::PagePart> read(std::string id, std::uint64_t from);

  Task<core::refs::Ref> tag(std::string id, std::vector<std::string> tag_ids);
  // The note trimmed; a blank one, like none, takes the note off.
  Task<core::refs::Ref> set_note(std::string id, std::optional<std::string> note);
  Task<core::refs::Ref> update(std::string id, core::refs::RefChange change);

  // Saves everything at once, the posts one by one first; answers the posts' refs, then the rest's.
  // The assistant's links and pictures reach public addresses only.
  Task<std::vector<core::refs::Ref>> add(core::refs::RefsToAdd refs, knowledge::Asker asker);
  // One post, its pictures copied into the library unless its saved ref has copies; then its note
  // and the call's tags.
  Task<core::refs::Ref> save_post(core::refs::Post post, std::optional<std::string> note,
                                  std::vector<std::string> tag_ids, knowledge::Asker asker);
  // A file the page sent, put into the library and saved as a file ref.
  Task<core::refs::Ref> add_file(std::string name, std::string mime, remote::assets::UploadBody body);

 private:
  Task<core::refs::NewFile> resolve_file(core::refs::FileToAdd file);

  Shared& shared_;
  Assets& assets_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  Through<remote::refs::one, Found<refs_said::no_ref>> ref{shared_};
  // False when the server had no such ref.
  Through<remote::refs::remove, Announce<Topic::refs>> remove{shared_};
};

}  // namespace quorvel::state
