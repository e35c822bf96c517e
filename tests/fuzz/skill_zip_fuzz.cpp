// A skill's archive, as the skills mirror takes it: read and checked in memory, then written into a
// partial folder inside a box of its own. Every path accepted is one the path rule lets through, no
// two alike, in byte order, SKILL.md among them and read as what the skill says; once written, the
// box holds the partial folder alone, with no link in it and exactly the skill's files, each with
// its bytes.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "skills/archive.hpp"
#include "skills/mirror.hpp"
#include "skills/paths.hpp"
#include "folders.hpp"
#include "target.hpp"

namespace fs = std::filesystem;
using quorvel::fuzz::broken;
using quorvel::fuzz::holds_only;
namespace skills = quorvel::skills;

namespace {

const fs::path& root() { return quorvel::fuzz::work_folder("skill-zip-fuzz"); }

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void check_paths(const skills::UnpackedSkill& skill) {
  bool has_skill_md = false;
  for (std::size_t i = 0; i < skill.files.size(); ++i) {
    const auto& file = skill.files[i];
    if (!skills::check_path(file.path)) broken("an accepted path breaks the path rule");
    if (i > 0 && !(skill.files[i - 1].path < file.path)) broken("the files are not in byte order, or repeat a path");
    if (file.path == "SKILL.md") {
      has_skill_md = true;
      auto md = skills::frontmatter::read(file.bytes);
      if (!md || md->frontmatter.name != skill.md.frontmatter.name || md->body != skill.md.body)
        broken("the skill says other than its SKILL.md");
    }
  }
  if (!has_skill_md) broken("an accepted skill has no SKILL.md at its top");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto skill = skills::unzip(quorvel::fuzz::text_of(data, size));
  if (!skill) return 0;
  check_paths(*skill);

  const fs::path box = root() / "box";
  const fs::path partial = box / ".partial";
  fs::remove_all(box);
  fs::create_directories(box);
  auto written = skills::mirror::write_partial(partial, *skill);
  if (!holds_only(root(), "box")) broken("the skill wrote beside its box");
  if (!holds_only(box, ".partial")) broken("the skill wrote beside its folder");
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(box)) {
    if (entry.is_symlink()) broken("the skill made a link");
    if (entry.is_regular_file()) ++files;
  }
  if (written) {
    if (files != skill->files.size()) broken("the folder holds other files than the skill's");
    for (const auto& file : skill->files) {
      fs::path path = partial / file.path;
      if (!fs::is_regular_file(fs::symlink_status(path)) || slurp(path) != file.bytes)
        broken("a file of the skill is not at its path with its bytes");
    }
  }
  fs::remove_all(box);
  return 0;
}
