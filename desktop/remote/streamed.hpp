#pragma once
// An answer whose long list is read into its records as it is parsed, under the strict reader's
// rules (core/json/stream.hpp), so that no tree of the whole answer is built:
//
//   QV_CO_TRY(auto listed, co_await get<Streamed<&records::Leads::leads>>(scope, "/leads/all"));
//   co_return std::move(listed.value);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/memory.hpp"
#include "core/json/stream.hpp"
#include "transport/send.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::remote {

// List: the field of the answer's record that holds the long list.
template <auto List>
struct Streamed {
  decltype(core::json::detail::owner_of(List)) value;
};

}  // namespace quorvel::remote

namespace quorvel::cloud {

template <auto List>
struct Reader<remote::Streamed<List>> {
  // When given (remote::get_read_by), kept by each item as it is read; it outlives the call.
  const core::json::Trim<decltype(core::json::detail::item_of(List))>* trim = nullptr;

  // The answer's text is the reader's: what it has read goes back to the system as it reads.
  std::optional<remote::Streamed<List>> read_owned(std::string text) const {
    ReadOnce once(std::move(text));
    // The records' texts and lists come to less than the answer's.
    memory::room_for(once.text().size());
    auto value = core::json::read_streamed<List>(
        once.text(), answer_nesting_budget - 1, [&once](std::size_t offset) { once.passed(offset); }, trim);
    if (!value.ok()) return std::nullopt;
    return remote::Streamed<List>{std::move(value).value()};
  }
};

}  // namespace quorvel::cloud
