// The text of Office files: a workbook of 200,000 cells whose parts unpack to 10 MB, a workbook
// whose cells all name one long shared string, and a Word document of 2.5 million characters, cut
// after its first 2 million. Throughput counts the
// unpacked XML read; peak memory is the growth of the resident set during one call.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "office/text.hpp"
#include "peak_memory.hpp"
#include "skills/archive.hpp"

namespace {

using namespace quorvel;
using bench::peak_growth_kb;

struct Package {
  std::string file;
  std::uint64_t unpacked = 0;
};

Package zipped(std::vector<skills::UnpackedFile> parts) {
  Package package;
  for (const auto& p : parts) package.unpacked += p.bytes.size();
  package.file = skills::zip(parts).value();
  return package;
}

// Words from a fixed generator, so that the parts compress as real text does and every run agrees.
class Words {
 public:
  std::string next(int count) {
    static constexpr const char* list[] = {"budget", "forecast", "north", "region", "quarter", "total",
                                           "März", "café", "sales", "margin", "east", "plan", "Δ", "units"};
    std::string out;
    for (int i = 0; i < count; ++i) {
      state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
      if (i) out += ' ';
      out += list[(state_ >> 33) % std::size(list)];
    }
    return out;
  }

 private:
  std::uint64_t state_ = 42;
};

Package one_sheet(std::string shared_strings, std::string sheet) {
  return zipped({
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/sharedStrings.xml", std::move(shared_strings)},
      {"xl/worksheets/sheet1.xml", std::move(sheet)},
  });
}

const Package& workbook() {
  static const Package package = [] {
    constexpr int rows = 20'000, columns = 10, strings = 5'000;
    Words words;
    std::string shared = "<sst>";
    for (int i = 0; i < strings; ++i) shared += "<si><t>" + words.next(4) + "</t></si>";
    shared += "</sst>";
    std::string sheet = "<worksheet><sheetData>";
    for (int r = 1; r <= rows; ++r) {
      sheet += "<row r=\"" + std::to_string(r) + "\">";
      for (int c = 0; c < columns; ++c) {
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
        if (c % 3 == 0)
          sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((r * 7 + c) % strings) + "</v></c>";
        else if (c % 3 == 1)
          sheet += "<c r=\"" + ref + "\" s=\"2\"><v>" + std::to_string(r * 1013 + c) + ".25</v></c>";
        else
          sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + words.next(4) + "</t></is></c>";
      }
      sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    return one_sheet(shared, sheet);
  }();
  return package;
}

// One shared string of 1 MiB that 100,000 cells name: copied into each cell, it would come to 100 GB.
const Package& shared_string_workbook() {
  static const Package package = [] {
    std::string sheet = "<worksheet><sheetData>";
    for (int r = 0; r < 1'000; ++r) {
      sheet += "<row>";
      for (int c = 0; c < 100; ++c) sheet += R"(<c t="s"><v>0</v></c>)";
      sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    return one_sheet("<sst><si><t>" + std::string(1 << 20, 'x') + "</t></si></sst>", sheet);
  }();
  return package;
}

const Package& document() {
  static const Package package = [] {
    constexpr std::size_t characters = 2'500'000;
    Words words;
    std::string body = "<w:document><w:body>";
    std::size_t written = 0;
    while (written < characters) {
      auto line = words.next(12);
      // The line's characters, a tab, an ampersand and the paragraph's line feed.
      for (char c : line) written += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      written += 3;
      body += "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
              "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" +
              line + "</w:t></w:r><w:r><w:tab/><w:t>&amp;</w:t></w:r></w:p>";
    }
    body += "</w:body></w:document>";
    return zipped({{"word/document.xml", body}});
  }();
  return package;
}

void run(benchmark::State& state, office::OfficeKind kind, const Package& package) {
  state.counters["file_mb"] = static_cast<double>(package.file.size()) / 1e6;
  state.counters["unpacked_mb"] = static_cast<double>(package.unpacked) / 1e6;
  std::size_t text_bytes = 0;
  // Memory freed by building the package goes back first, so that the call's own growth shows.
  ::malloc_trim(0);
  state.counters["peak_growth_kb"] = peak_growth_kb([&] {
    auto text = office::text(kind, package.file);
    if (!text) return state.SkipWithError(text.error().message.c_str());
    text_bytes = text->size();
  });
  state.counters["text_mb"] = static_cast<double>(text_bytes) / 1e6;
  for (auto _ : state) {
    auto text = office::text(kind, package.file);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package.unpacked));
}

void text_of_a_workbook_of_200000_cells(benchmark::State& state) {
  run(state, office::OfficeKind::Excel, workbook());
}
BENCHMARK(text_of_a_workbook_of_200000_cells)->Unit(benchmark::kMillisecond);

void text_of_a_workbook_whose_cells_share_a_string_of_1_mib(benchmark::State& state) {
  run(state, office::OfficeKind::Excel, shared_string_workbook());
}
BENCHMARK(text_of_a_workbook_whose_cells_share_a_string_of_1_mib)->Unit(benchmark::kMillisecond);

void text_of_a_document_of_2_5_million_characters(benchmark::State& state) {
  run(state, office::OfficeKind::Word, document());
}
BENCHMARK(text_of_a_document_of_2_5_million_characters)->Unit(benchmark::kMillisecond);

}  // namespace
