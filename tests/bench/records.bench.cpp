#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "core/publications.hpp"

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
