// The strict JSON reader and the readers built on it: the move marker (cloud.json), the session
// file (session.json), the server's live messages, its activity cards and a long list read as it is
// parsed. Whatever a reader accepts must write back to a text that it reads again to the same thing.

#include <nlohmann/json.hpp>

#include "transport/session_file.hpp"
#include "core/json/codec.hpp"
#include "core/json/stream.hpp"
#include "core/leads.hpp"
#include "core/live.hpp"
#include "core/review.hpp"
#include "move/marker.hpp"
#include "transport/strict_json.hpp"
#include "target.hpp"

namespace json = quorvel::core::json;
using quorvel::fuzz::broken;

namespace {

void strict_reader(std::string_view text) {
  auto value = json::parse_strict(text);
  if (!value) return;
  // The strict reading refuses more than the library's own, never less.
  if (json::Value::parse(text, nullptr, false).is_discarded()) broken("the strict reader took a text the library refuses");
  auto written = json::dump(*value);
  if (!written) broken("an accepted value does not write");
  auto again = json::parse_strict(*written);
  if (!again || *again != *value) broken("a written value does not read back the same");
  if (!quorvel::cloud::read_json_strictly(text)) broken("the answers' reader refused what the strict reader took");
}

void marker(std::string_view text) {
  auto read = quorvel::cloud::read_marker(text);
  if (!read) return;
  auto again = quorvel::cloud::read_marker(quorvel::cloud::write_marker(*read));
  if (!again || *again != *read) broken("a marker does not read back the same");
}

void session(std::string_view text) {
  auto read = quorvel::cloud::read_saved(text);
  if (!read) return;
  auto again = quorvel::cloud::read_saved(quorvel::cloud::write_saved(*read));
  if (!again || *again != *read) broken("a session does not read back the same");
}

void live_message(std::string_view text) {
  namespace live = quorvel::core::live;
  auto told = live::read_told(text);
  if (!told) return;
  auto written = live::write_told(*told);
  auto again = live::read_told(written);
  if (!again || live::write_told(*again) != written) broken("a live message does not read back the same");
}

// An action's answer reads into the card it stands for; the card it writes reads back the same.
void activity_card(std::string_view text) {
  namespace review = quorvel::core::review;
  if (auto card = json::read<review::ActivityCard>(text)) {
    auto again = json::read<review::ActivityCard>(json::write_text(*card));
    if (!again || *again != *card) broken("a card does not read back the same");
  }
  if (auto acted = json::read<review::Acted>(text)) {
    auto card = std::move(*acted).card();
    auto again = json::read<review::ActivityCard>(json::write_text(card));
    if (!again || *again != card) broken("the card of an action's answer does not read back the same");
  }
}

// The text as the long list of an answer, and as one item of it: read as it is parsed (each lead
// whole at once where the records' reader takes all of it), the answer is read as when read whole,
// or refused with the same sentence.
void streamed_list(std::string_view text) {
  namespace leads = quorvel::core::leads;
  for (const std::string& answer : {"{\"leads\": [" + std::string(text) + "]}", "{\"leads\": " + std::string(text) + "}"}) {
    auto whole = json::read<leads::Leads>(answer);
    auto streamed = json::read_streamed<&leads::Leads::leads>(answer);
    if (whole.ok() != streamed.ok()) broken("the streamed reader took what the whole reader refused, or the other way");
    if (whole ? json::write_text(*whole) != json::write_text(*streamed) : whole.error().message != streamed.error().message)
      broken("the streamed reader read an answer otherwise than the whole reader");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = quorvel::fuzz::text_of(data, size);
  strict_reader(text);
  marker(text);
  session(text);
  live_message(text);
  activity_card(text);
  streamed_list(text);
  return 0;
}
