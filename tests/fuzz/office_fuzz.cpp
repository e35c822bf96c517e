// The text of Word, PowerPoint and Excel files, through the reader's one entry. The first byte
// chooses the kind (its value modulo 3) and how the rest is taken (the value divided by 3, modulo
// 2): as the file's bytes, or as the XML of its parts, split at NUL bytes, which the target packs
// into an archive at the names the kind reads (so that inputs reach the XML reader whole, past the
// archive's checksums). A text taken out is well-formed UTF-8, within the limit and its cut note.

#include <array>
#include <string>
#include <vector>

#include "core/texts.hpp"
#include "office/text.hpp"
#include "skills/archive.hpp"
#include "target.hpp"
#include "text/utf8.hpp"

using quorvel::fuzz::broken;
namespace office = quorvel::office;

namespace {

constexpr std::array<office::OfficeKind, 3> kinds{office::OfficeKind::Word, office::OfficeKind::PowerPoint,
                                                  office::OfficeKind::Excel};

std::vector<std::string_view> part_names(office::OfficeKind kind) {
  switch (kind) {
    case office::OfficeKind::Word:
      return {"word/document.xml"};
    case office::OfficeKind::PowerPoint:
      return {"ppt/presentation.xml", "ppt/_rels/presentation.xml.rels", "ppt/slides/slide1.xml",
              "ppt/slides/slide2.xml"};
    case office::OfficeKind::Excel:
      return {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
              "xl/worksheets/sheet2.xml"};
  }
  return {};
}

// The parts split at NUL bytes, each at the next of the kind's names; pieces past them are dropped.
std::string packed(office::OfficeKind kind, std::string_view parts) {
  std::vector<quorvel::skills::UnpackedFile> files;
  for (auto name : part_names(kind)) {
    auto end = parts.find('\0');
    files.push_back({std::string(name), std::string(parts.substr(0, end)), false});
    if (end == std::string_view::npos) break;
    parts.remove_prefix(end + 1);
  }
  auto zipped = quorvel::skills::zip(files);
  if (!zipped) broken("the parts could not be packed");
  return std::move(*zipped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = kinds[data[0] % 3];
  const bool as_parts = (data[0] / 3) % 2 == 1;
  auto rest = quorvel::fuzz::text_of(data + 1, size - 1);
  auto taken = as_parts ? office::text(kind, packed(kind, rest)) : office::text(kind, rest);
  if (!taken) return 0;
  if (!quorvel::utf8::is_valid(*taken)) broken("a text taken out is not UTF-8");
  if (quorvel::core::count_chars(*taken) > office::limits::text_chars + quorvel::core::count_chars(office::cut_note))
    broken("a text taken out is past the limit");
  return 0;
}
