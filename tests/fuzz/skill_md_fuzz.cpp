// SKILL.md's frontmatter. Whatever the reader takes must save (render) to a text that it reads again
// to the same skill, and that text must save again to the same bytes: a file read and saved once
// is never changed by saving it again.

#include "core/texts.hpp"
#include "skills/frontmatter.hpp"
#include "target.hpp"

using quorvel::fuzz::broken;
namespace frontmatter = quorvel::skills::frontmatter;

namespace {

bool same(const quorvel::core::skills::Frontmatter& a, const quorvel::core::skills::Frontmatter& b) {
  return a.name == b.name && a.description == b.description && a.license == b.license &&
         a.compatibility == b.compatibility;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = frontmatter::read(quorvel::fuzz::text_of(data, size));
  if (!read) return 0;
  auto saved = frontmatter::render(*read);
  auto again = frontmatter::read(saved);
  if (!again) broken("a saved SKILL.md does not read");
  if (!same(again->frontmatter, read->frontmatter)) broken("a saved SKILL.md reads back another frontmatter");
  if (quorvel::core::trim(again->body) != quorvel::core::trim(read->body)) broken("a saved SKILL.md reads back another body");
  if (frontmatter::render(*again) != saved) broken("a SKILL.md changes when saved again");
  return 0;
}
