#pragma once
// A post that gets a strategy right or wrong, as a saved ref or as a text of its own. Which of the
// two it is, and whether its pillar exists, are guidance only: the reader keeps what came.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::strategy::examples {

enum class Verdict : std::uint8_t { good, bad };
constexpr auto describe(Verdict) {
  using enum Verdict;
  return json::enumeration<Verdict>("", json::word(good, "good"), json::word(bad, "bad"));
}
QV_JSON(Verdict);

struct Example {
  std::optional<std::string> ref_id;
  std::optional<std::string> text;
  Verdict verdict{};
  std::optional<std::string> pillar_id;
  std::string why;

  friend bool operator==(const Example&, const Example&) = default;
  static constexpr auto describe() {
    return json::record<Example>(
               "A post that gets it right, or wrong: a ref (docs/content.md, §4.2) or a text, and why. In\n"
               R"(JSON: `{ "refId": "…", "verdict": "good", "pillarId": "fear", "why": "One fine, one fix." }`.)",
               json::field<&Example::ref_id>("refId").or_default(),
               json::field<&Example::text>("text").or_default(), json::field<&Example::verdict>("verdict"),
               json::field<&Example::pillar_id>("pillarId", "The pillar it shows; `None` for one about the voice.")
                   .or_default(),
               json::field<&Example::why>("why"))
        .closed();
  }
};
QV_JSON(Example);

}  // namespace quorvel::core::strategy::examples
