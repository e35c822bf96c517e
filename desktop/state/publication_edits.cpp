#include "state/publication_edits.hpp"

#include <utility>

#include "core/texts.hpp"
#include "state/publications.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::publications;

// The publication is read and one text written under its lock: an edit of the same publication sent
// meanwhile reads what this one wrote. Only the edited text is sent, so the other parts stay as the
// server has them.
Task<core::edits::Applied> Publications::edit(std::string id, records::Part part, std::vector<core::edits::Edit> edits) {
  auto held = co_await edit_locks_.lock(shared_.executor, id);
  QV_CO_TRY(auto publication, co_await this->publication(id));
  std::string text = part == records::Part::content ? std::move(publication.content)
                                                    : publication.first_comment.value_or(std::string());
  QV_CO_TRY(auto applied, core::edits::hunks(std::move(text), edits));
  records::PublicationChange change;
  if (part == records::Part::content) {
    change.content = applied.text;
  } else {
    // A blank first comment is sent empty, which takes it off.
    change.first_comment = core::trim(applied.text).empty() ? std::string() : applied.text;
  }
  QV_CO_TRY([[maybe_unused]] auto written, co_await update(std::move(id), std::move(change)));
  co_return applied;
}

}  // namespace quorvel::state
