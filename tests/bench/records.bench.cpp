#include <benchmark/benchmark.h>

#include <boost/json/basic_parser_impl.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/stream.hpp"
#include "core/json/tool.hpp"
#include "core/leads.hpp"
#include "core/publications.hpp"
#include "lead_list.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::publications;

// Ten thousand publications, about as full as the API answers them.
const std::string& publications_text() {
  static const std::string text = [] {
    std::vector<Publication> list;
    list.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      Publication p;
      p.id = "pg-" + std::to_string(i);
      p.status = i % 3 ? Status::published : Status::draft;
      p.content = "We are hiring engineers who like hard problems. Post number " + std::to_string(i) +
                  ", with a few lines of text\nand a link: https://example.com/jobs/" + std::to_string(i);
      p.channels = {"linkedin-8812" + std::to_string(i), "bluesky-did:plc:abc" + std::to_string(i)};
      if (i % 3) p.scheduled_at = 1791000000000 + i;
      p.media.push_back({"m" + std::to_string(i), "asset-" + std::to_string(i), "team.jpg", MediumKind::image,
                         "image/jpeg", true});
      if (i % 3)
        p.posts.push_back({p.channels[0], Status::published, "urn:li:share:7" + std::to_string(i), std::nullopt});
      p.ref_ids = {"ref-1", "ref-2"};
      p.tags.push_back({"tag-1", "Hiring", 1790000000000});
      p.created_by = "user-42";
      list.push_back(std::move(p));
    }
    return json::write(list).dump();
  }();
  return text;
}

void read_publications(benchmark::State& state) {
  const auto& text = publications_text();
  for (auto _ : state) {
    auto list = json::read_any<std::vector<Publication>>(std::string_view(text));
    benchmark::DoNotOptimize(list);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_publications)->Unit(benchmark::kMillisecond);

// The same reading, with the records let go outside the time: the reading alone, as its floor
// below builds nothing to let go.
void read_publications_kept(benchmark::State& state) {
  const auto& text = publications_text();
  for (auto _ : state) {
    auto list = json::read_any<std::vector<Publication>>(std::string_view(text));
    benchmark::DoNotOptimize(list);
    state.PauseTiming();
    { auto gone = std::move(list); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_publications_kept)->Unit(benchmark::kMillisecond);

// The baseline: parsing the same text into an ordered_json value, with no checks and no records.
void parse_publications_baseline(benchmark::State& state) {
  const auto& text = publications_text();
  for (auto _ : state) {
    auto value = json::Value::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parse_publications_baseline)->Unit(benchmark::kMillisecond);

// Takes every event of Boost.JSON's parser and keeps nothing.
struct Nothing {
  using error_code = boost::json::error_code;
  using string_view = boost::json::string_view;
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);
  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_array_begin(error_code&) { return true; }
  bool on_array_end(std::size_t, error_code&) { return true; }
  bool on_object_begin(error_code&) { return true; }
  bool on_object_end(std::size_t, error_code&) { return true; }
  bool on_string_part(string_view, std::size_t, error_code&) { return true; }
  bool on_string(string_view, std::size_t, error_code&) { return true; }
  bool on_key_part(string_view, std::size_t, error_code&) { return true; }
  bool on_key(string_view, std::size_t, error_code&) { return true; }
  bool on_number_part(string_view, error_code&) { return true; }
  bool on_int64(std::int64_t, string_view, error_code&) { return true; }
  bool on_uint64(std::uint64_t, string_view, error_code&) { return true; }
  bool on_double(double, string_view, error_code&) { return true; }
  bool on_bool(bool, error_code&) { return true; }
  bool on_null(error_code&) { return true; }
  bool on_comment_part(string_view, error_code&) { return true; }
  bool on_comment(string_view, error_code&) { return true; }
};

// Boost.JSON's basic_parser over the whole text, building nothing: every benchmark's floor. Answers
// whether it took the text whole.
bool parsed_by_the_floor(const std::string& text) {
  boost::json::basic_parser<Nothing> parser(boost::json::parse_options{});
  boost::json::error_code ec;
  const std::size_t parsed = parser.write_some(false, text.data(), text.size(), ec);
  return !ec && parsed == text.size();
}

// The floor of read_publications: Boost.JSON's basic_parser over the same text, building nothing.
void parse_publications_basic_parser_floor(benchmark::State& state) {
  const auto& text = publications_text();
  for (auto _ : state) {
    if (!parsed_by_the_floor(text)) state.SkipWithError("the floor's parser refused the text");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parse_publications_basic_parser_floor)->Unit(benchmark::kMillisecond);

// The lead list of 100,000 leads (35 MB), as GET /leads/all answers it.
const std::string& leads_text() {
  static const std::string text = json::write_text(quorvel::core::leads::Leads{quorvel::bench::lead_list(100'000)});
  return text;
}

using Clock = std::chrono::steady_clock;
double seconds_of(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A reader over a text beside Boost.JSON's basic_parser over the same bytes building nothing, timed
// in turn in the same run; the records are built and freed inside the reader's time. speed_of_floor:
// the reader's speed as a share of the floor's (target: at least 0.5). Beside them, the same records
// copied and freed, with no text read (records_ms): what building them costs the allocator and the
// kernel's fresh pages alone, so that the floor and it together are as fast as a reader could be
// (best_speed_of_floor).
template <class Read, class Records>
void beside_the_floor(benchmark::State& state, const std::string& text, Read read, const Records& records) {
  double ours = 0, floor = 0, copied = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!read(text)) return state.SkipWithError("the reader refused the text");
    ours += seconds_of(start);
    start = Clock::now();
    if (!parsed_by_the_floor(text)) return state.SkipWithError("the floor's parser refused the text");
    floor += seconds_of(start);
    start = Clock::now();
    {
      Records copy = records;
      benchmark::DoNotOptimize(copy);
    }
    copied += seconds_of(start);
  }
  const double runs = double(state.iterations());
  state.counters["ms"] = ours / runs * 1e3;
  state.counters["floor_ms"] = floor / runs * 1e3;
  state.counters["records_ms"] = copied / runs * 1e3;
  state.counters["MB_per_s"] = double(text.size()) / (ours / runs) / 1e6;
  state.counters["speed_of_floor"] = floor / ours;
  state.counters["best_speed_of_floor"] = floor / (floor + copied);
}

const quorvel::core::leads::Leads& lead_records() {
  static const auto records = json::read_any<quorvel::core::leads::Leads>(std::string_view(leads_text())).value();
  return records;
}

// The application's own path for the lead list: each lead read into its record as it is parsed.
void read_lead_list_streamed(benchmark::State& state) {
  beside_the_floor(state, leads_text(), [](const std::string& text) {
    auto read = json::read_streamed<&quorvel::core::leads::Leads::leads>(text);
    return read.ok() && read->leads.size() == 100'000;
  }, lead_records());
}
BENCHMARK(read_lead_list_streamed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same text read whole, straight into the records.
void read_lead_list_whole(benchmark::State& state) {
  beside_the_floor(state, leads_text(), [](const std::string& text) {
    auto read = json::read_any<quorvel::core::leads::Leads>(std::string_view(text));
    return read.ok() && read->leads.size() == 100'000;
  }, lead_records());
}
BENCHMARK(read_lead_list_whole)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the records' own time (records_ms above) goes, part by part beside the floor in the same
// run: the lead list's block alone (its fresh pages, asked for in large pages as the reader asks, and
// its leads made and destroyed), then with their texts copied in from one block of their bytes, as
// the reader copies them from the text, then with their two id lists too. merge_ms: glibc's next
// request of 1 KiB or more, which first merges the small blocks just freed; the reader's next list
// pays it, and so does the copy of records_ms.
void lead_records_by_part(benchmark::State& state) {
  using quorvel::core::leads::Lead;
  const auto& text = leads_text();
  const auto& leads = lead_records().leads;
  struct Texts {
    std::string_view id, owner_id, linkedin_url, name, headline, location, tag, company_tag;
  };
  std::string bytes;
  for (const Lead& l : leads)
    for (std::string_view t : {std::string_view(l.id), std::string_view(l.owner_id), std::string_view(l.linkedin_url),
                               std::string_view(*l.name), std::string_view(*l.headline),
                               std::string_view(*l.location), std::string_view(l.tag_ids.at(0)),
                               std::string_view(l.company_tag_ids.at(0))})
      bytes += t;
  std::vector<Texts> texts;
  texts.reserve(leads.size());
  std::size_t at = 0;
  auto next = [&](std::size_t size) {
    const std::string_view t(bytes.data() + at, size);
    at += size;
    return t;
  };
  for (const Lead& l : leads)
    texts.push_back({next(l.id.size()), next(l.owner_id.size()), next(l.linkedin_url.size()), next(l.name->size()),
                     next(l.headline->size()), next(l.location->size()), next(l.tag_ids[0].size()),
                     next(l.company_tag_ids[0].size())});
  const auto part = state.range(0);
  double floor = 0, records = 0, merge = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!parsed_by_the_floor(text)) return state.SkipWithError("the floor's parser refused the text");
    floor += seconds_of(start);
    start = Clock::now();
    {
      std::vector<Lead> list;
      list.reserve(texts.size());
      json::detail::room_in_large_pages(list);
      for (const Texts& t : texts) {
        Lead& l = list.emplace_back();
        // Each text made at its length, as the reader makes it: an assignment would round it up.
        l.id = std::string(t.id);
        l.owner_id = std::string(t.owner_id);
        l.created_at = 1'700'000'000'000;
        if (part >= 1) {
          l.linkedin_url = std::string(t.linkedin_url);
          l.name.emplace(t.name);
          l.headline.emplace(t.headline);
          l.location.emplace(t.location);
        }
        if (part >= 2) {
          l.tag_ids.reserve(1);
          l.tag_ids.emplace_back(t.tag);
          l.company_tag_ids.reserve(1);
          l.company_tag_ids.emplace_back(t.company_tag);
        }
      }
      benchmark::DoNotOptimize(list.data());
    }
    records += seconds_of(start);
    start = Clock::now();
    void* large = std::malloc(4096);
    benchmark::DoNotOptimize(large);
    std::free(large);
    merge += seconds_of(start);
  }
  const double runs = double(state.iterations());
  state.SetLabel(part == 0 ? "block" : part == 1 ? "block+texts" : "block+texts+lists");
  state.counters["floor_ms"] = floor / runs * 1e3;
  state.counters["records_ms"] = records / runs * 1e3;
  state.counters["merge_ms"] = merge / runs * 1e3;
  state.counters["best_speed_of_floor"] = floor / (floor + records + merge);
}
BENCHMARK(lead_records_by_part)->DenseRange(0, 2)->ArgName("part")->Unit(benchmark::kMillisecond)->UseRealTime();

void read_publications_beside_the_floor(benchmark::State& state) {
  static const auto records = json::read_any<std::vector<Publication>>(std::string_view(publications_text())).value();
  beside_the_floor(state, publications_text(), [](const std::string& text) {
    auto read = json::read_any<std::vector<Publication>>(std::string_view(text));
    return read.ok() && read->size() == 10'000;
  }, records);
}
BENCHMARK(read_publications_beside_the_floor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page of 100 leads written as a tool's result, the records' text and the same text quoted, as
// list_leads answers each page of a walk. Its floor: the result's bytes copied into a string of
// their own, as any writer must at least put them.
void write_a_page_of_leads_as_a_result(benchmark::State& state) {
  const quorvel::core::leads::Leads page{quorvel::bench::lead_list(100)};
  const auto& ops = json::ops_of<quorvel::core::leads::Leads>();
  const std::string bytes = *json::record_result(ops, &page).value().text();
  double ours = 0, floor = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto result = json::record_result(ops, &page);
    benchmark::DoNotOptimize(result);
    ours += seconds_of(start);
    start = Clock::now();
    std::string copy(bytes);
    benchmark::DoNotOptimize(copy);
    floor += seconds_of(start);
  }
  const double runs = double(state.iterations());
  state.counters["us"] = ours / runs * 1e6;
  state.counters["copy_us"] = floor / runs * 1e6;
  state.counters["bytes"] = double(bytes.size());
  state.counters["MB_per_s"] = double(bytes.size()) / (ours / runs) / 1e6;
}
BENCHMARK(write_a_page_of_leads_as_a_result)->UseRealTime();

void write_publications(benchmark::State& state) {
  const auto& text = publications_text();
  auto list = json::read_any<std::vector<Publication>>(std::string_view(text)).value();
  for (auto _ : state) {
    auto out = json::write_any_text(list);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(write_publications)->Unit(benchmark::kMillisecond);

// The baseline: dumping an already parsed value of the same text.
void dump_publications_baseline(benchmark::State& state) {
  const auto& text = publications_text();
  auto value = json::Value::parse(text);
  for (auto _ : state) {
    auto out = value.dump();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(dump_publications_baseline)->Unit(benchmark::kMillisecond);

}  // namespace
