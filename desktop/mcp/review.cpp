#include "mcp/review.hpp"

#include <string>
#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/review.hpp"
#include "state/status.hpp"

namespace quorvel::mcp {

namespace records = quorvel::core::review;

QV_JSON_DEFINE(ReviewArgs)
QV_JSON_DEFINE(CommentUrnsArgs)

namespace {

Task<Written<records::CardPage>> shelf_page(Server& server, records::Shelf shelf,
                                   std::optional<core::activities::Importance> importance,
                                   std::optional<std::string> cursor, std::optional<std::uint32_t> limit) {
  auto reading = server.state()->review->cards(shelf, importance, std::move(cursor), page_limit(limit));
  QV_CO_TRY(auto page, co_await std::move(reading));
  co_return fit_cards(std::move(page));
}

}  // namespace

Written<records::CardPage> fit_cards(records::CardPage page, std::size_t budget) {
  const auto texts =
      fit::measured_page(page.activities, page.next, [](const records::ActivityCard& card) { return card.activity.id; },
                         budget);
  // The page written without its cards, "activities" first as an empty list, then the cards put in it.
  std::string text = fit::page_text(core::json::write_text(records::CardPage{{}, page.next}), texts);
  return {std::move(page), std::move(text)};
}

Task<Written<records::CardPage>> waiting_review(Server& server, ReviewArgs args) {
  return shelf_page(server, records::Shelf::waiting, args.importance, std::move(args.cursor), args.limit);
}

Task<Written<records::CardPage>> list_snoozed(Server& server, CursorArgs args) {
  return shelf_page(server, records::Shelf::snoozed, std::nullopt, std::move(args.cursor), args.limit);
}

Task<Written<records::CardPage>> list_archived(Server& server, CursorArgs args) {
  return shelf_page(server, records::Shelf::archived, std::nullopt, std::move(args.cursor), args.limit);
}

}  // namespace quorvel::mcp
