/*
 * Binds the ref commands to the Refs service. Reading, tagging, noting, updating and removing go
 * straight to its methods, while listing, adding and saving a sent file pass through small
 * coroutines that supply what the caller does not: the page size, who is asking, or a file taken
 * from the raw call.
 */
#include "commands/all.hpp"

#include <memory>

#include "app_state.hpp"
#include "commands/files.hpp"
#include "commands/sent_body.hpp"
#include "commands/registry.hpp"
#include "state/refs.hpp"

namespace quorvel::commands {

namespace {

namespace refs = quorvel::core::refs;

// The window always asks for pages of this size.
constexpr std::uint32_t window_page = 50;

Task<refs::RefPage> list_refs(std::shared_ptr<AppState> state, refs::RefFilter filter,
                              std::optional<std::string> from) {
  co_return co_await state->service<state::Refs>().list(std::move(filter), std::move(from), window_page);
}

// The member's own links: their fetches keep the window's rules, not the assistant's.
Task<std::vector<refs::Ref>> add_refs(std::shared_ptr<AppState> state, refs::RefsToAdd refs) {
  co_return co_await state->service<state::Refs>().add(std::move(refs), knowledge::Asker::window);
}

// Takes a raw call because the file's bytes are the body and its name travels in the headers.
Task<refs::Ref> add_file_ref(std::shared_ptr<AppState> state, RawCall call) {
  // A file that cannot be taken ends the command here with that failure.
  QV_CO_TRY(auto file, take_sent_file(call));
  // Built while file is still whole, since the next statement moves its name and type out.
  auto body = sent_body(call, file);
  co_return co_await state->service<state::Refs>().add_file(std::move(file.name), std::move(file.mime),
                                                            std::move(body));
}

}  // namespace

void register_refs_commands(Registry& r) {
  r.add<"refs">(&list_refs);
  r.add<"add_refs">(&add_refs);
  r.add<"add_file_ref">(&add_file_ref);
  r.add<"read_ref">(&state::Refs::read);
  r.add<"tag_ref">(&state::Refs::tag);
  r.add<"set_ref_note">(&state::Refs::set_note);
  r.add<"update_ref">(&state::Refs::update);
  r.add<"remove_ref">(&state::Refs::remove);
}

}  // namespace quorvel::commands
