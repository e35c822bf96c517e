// Unpacking an update package. Each input is installed over a fresh install of an older version in
// "app", inside a box of its own; afterwards the box holds the app folder alone (nothing written
// beside it, no staging left), no link anywhere, and the folder is either the new version's whole
// install, its program a plain file, or the old install untouched.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "folders.hpp"
#include "target.hpp"
#include "updates/package.hpp"

namespace fs = std::filesystem;
using quorvel::fuzz::broken;
using quorvel::fuzz::holds_only;
namespace package = quorvel::updates::package;

namespace {

constexpr std::string_view version = "1.0.0";
constexpr std::string_view old_version = "0.9.0";

const fs::path& root() { return quorvel::fuzz::work_folder("zip-fuzz"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path box = root() / "box";
  const fs::path app = box / "app";
  fs::remove_all(box);
  fs::create_directories(app);
  std::ofstream(app / std::string(package::program_name)) << "old";
  std::ofstream(app / std::string(package::marker_name)) << R"({"version":")" << old_version << R"("})";

  auto installed = package::install(quorvel::fuzz::text_of(data, size), app, version);

  if (!holds_only(root(), "box")) broken("the package wrote beside its box");
  if (!holds_only(box, "app")) broken("the package wrote beside the install folder, or left its staging");
  for (const auto& entry : fs::recursive_directory_iterator(box))
    if (entry.is_symlink()) broken("the package made a link");
  auto found = package::installed_version(app);
  if (installed) {
    if (!found || *found != version) broken("an install of another version was accepted");
    if (!fs::is_regular_file(fs::symlink_status(app / std::string(package::program_name))))
      broken("an install without its program was accepted");
  } else if (!found || *found != old_version) {
    broken("a refused package changed the old install");
  }
  fs::remove_all(box);
  return 0;
}
