/*
 * Times the strategy lint check on a long mixed-script draft beside a plain substring search of
 * the same text. Both benchmarks take their text from one cached draft and their phrases from the
 * same style, so a change to either input moves both figures. The lint run gets the style inside a
 * brief, while the baseline flattens it into a list of phrases first. Each reports its number of
 * matches as a counter next to the time.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/strategy/brief.hpp"
#include "core/strategy/lint.hpp"
#include "core/texts.hpp"

namespace {

namespace strategy = quorvel::core::strategy;

// A long draft mixing Latin words, Arabic with vowel marks and tatweel, and emoji with skin tones,
// joiners and flags: 50,000 characters.
const std::string& draft() {
  static const std::string text = [] {
    const std::vector<std::string> pieces{
        "We help payroll teams close the month ",     "without a game-changer or a spreadsheet. ",
        "\u0643\u0650\u062A\u064E\u0627\u0628 \u0627\u0644\u0631\u0651\u064E\u0648\u064E\u0627\u062A\u0640\u0628 ",
        "\U0001F44D\U0001F3FD ",                     "Users ask; clients decide. ",
        "\U0001F468\u200D\U0001F469\u200D\U0001F467 ", "\u0623\u0645\u0644 \u0625\u0633\u0644\u0627\u0645 ",
        "#payroll @ann https://example.com/x ",      "\U0001F1EA\U0001F1EC Delve deeper. "};
    std::string out;
    std::size_t chars = 0;
    // Counts characters, not bytes, since most pieces hold multi-byte text. The last piece is
    // added whole and may pass 50,000, so the result is cut to length afterwards.
    for (std::size_t i = 0; chars < 50'000; ++i) {
      const auto& piece = pieces[i % pieces.size()];
      out += piece;
      chars += quorvel::core::count_chars(piece);
    }
    return std::string(quorvel::core::take_chars(out, 50'000));
  }();
  return text;
}

strategy::style::Style long_style() {
  strategy::style::Style style;
  for (int i = 0; i < 47; ++i) style.avoid.push_back("word" + std::to_string(i) + " phrase");
  // The draft spells the Arabic word with vowel marks between its letters, so the baseline's byte
  // search can't match this bare form.
  style.avoid.insert(style.avoid.end(), {"game-changer", "delve", "\u0643\u062A\u0627\u0628"});
  for (int i = 0; i < 29; ++i)
    style.prefer.push_back({"term" + std::to_string(i),
                            {"old" + std::to_string(i), "older " + std::to_string(i), "oldest-" + std::to_string(i)}});
  style.prefer.push_back({"customers", {"users", "clients", "\u0627\u0645\u0644"}});
  style.hashtags = 3;
  style.emoji = strategy::style::Emoji::sparing;
  style.links = strategy::style::Links::first_comment;
  style.mentions = false;
  style.length.post = 3000;
  return style;
}

// For the long style this gives 50 avoided phrases and 29 * 3 + 3 = 90 replaced ones, 140 in all.
std::vector<std::string> phrases(const strategy::style::Style& style) {
  std::vector<std::string> out = style.avoid;
  for (const auto& p : style.prefer) out.insert(out.end(), p.instead_of.begin(), p.instead_of.end());
  return out;
}

void lint_check_of_a_long_draft(benchmark::State& state) {
  strategy::brief::Brief brief;
  brief.task = strategy::brief::Task::member_post;
  brief.style = long_style();
  std::size_t findings = 0;
  for (auto _ : state) {
    auto found = strategy::lint::check(draft(), brief);
    // Assigned, not added up, so the counter is the findings of one check however many iterations
    // run.
    findings = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(lint_check_of_a_long_draft)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The baseline: ASCII lower-casing and a plain find of the same phrases, with no folding, no word
// edges and no positions in characters.
void plain_find_baseline(benchmark::State& state) {
  auto wanted = phrases(long_style());
  // Lowered once before timing; the draft is lowered inside the loop, as part of the measured
  // cost.
  for (auto& phrase : wanted) phrase = quorvel::core::ascii_lowered(phrase);
  std::size_t hits = 0;
  for (auto _ : state) {
    auto text = quorvel::core::ascii_lowered(draft());
    std::string_view view = text;
    hits = 0;
    // Restarting one byte after each match counts overlapping occurrences too.
    for (const auto& phrase : wanted)
      for (auto at = view.find(phrase); at != std::string_view::npos; at = view.find(phrase, at + 1)) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(plain_find_baseline)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
