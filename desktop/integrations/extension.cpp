/*
 * Copies the bundled extension folder into Downloads and compares its version with the one last
 * reported. download calls save, which decides whether an earlier copy may be replaced and then
 * has copy_folder do the work. read_manifest serves both save, to recognise an earlier copy, and
 * versions, to find the bundled number.
 */
#include "integrations/extension.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "text/utf8.hpp"

namespace quorvel::extension {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using quorvel::core::fail;
using quorvel::core::Result;

QV_JSON_DEFINE(Versions)

json to_json(const Versions& versions) { return quorvel::core::json::write(versions); }

std::optional<json> read_manifest(const fs::path& folder) {
  auto path = folder / "manifest.json";
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (file.bad()) return std::nullopt;
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

Result<void> copy_folder(const fs::path& from, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return fail(ec.message());
  fs::directory_iterator entries(from, ec);
  if (ec) return fail(ec.message());
  for (const auto& entry : entries) {
    auto destination = target / entry.path().filename();
    // The entry's own status is used, so a link to a folder is not descended into and a link back
    // to a parent cannot cause endless recursion.
    auto own = entry.symlink_status(ec);
    if (ec) return fail(ec.message());
    if (fs::is_directory(own)) {
      QV_CHECK(copy_folder(entry.path(), destination));
    } else {
      fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, ec);
      if (ec) return fail(ec.message());
    }
  }
  return {};
}

Result<fs::path> save(const Folders& folders) {
  std::error_code ec;
  // Checked before the target is touched, so a build without the extension leaves an earlier copy
  // in place.
  if (!fs::is_regular_file(folders.extension / "manifest.json", ec)) return fail(std::string(no_extension));

  auto target = folders.downloads / copy_name;
  // Does not follow links, so even a link that leads nowhere counts as something in the way.
  auto found = fs::symlink_status(target, ec);
  if (fs::exists(found)) {
    auto earlier = read_manifest(target);
    // A plain file, or a folder without a readable manifest, gives no value here and is refused,
    // so nothing unrecognised is deleted.
    bool ours = earlier && earlier->is_object() && earlier->contains("name") && (*earlier)["name"] == "Quorvel";
    if (!ours) return fail(target.string() + " already holds something else; move it, then try again");
    // Copying over the old folder would keep files that the new one no longer has.
    fs::remove_all(target, ec);
    if (ec) return fail(ec.message());
  }
  QV_CHECK(copy_folder(folders.extension, target));
  return target;
}

Versions versions(const Folders& folders, const InstalledVersion& installed) {
  Versions out;
  out.installed = installed.get();
  if (auto manifest = read_manifest(folders.extension); manifest && manifest->is_object()) {
    if (auto it = manifest->find("version"); it != manifest->end() && it->is_string())
      out.bundled = it->get<std::string>();
  }
  // Both versions must be known: comparing the optionals directly would call two missing versions
  // equal.
  out.current = out.bundled && out.installed && *out.bundled == *out.installed;
  return out;
}

Result<std::string> download(const Folders& folders, const Reveal& reveal) {
  auto saved = save(folders);
  if (!saved) return fail(std::string(save_failed) + saved.error().message);
  // An empty function would throw when called, so it is skipped.
  if (reveal) {
    try {
      reveal(*saved);
    } catch (...) {
      // Showing the folder is a courtesy; the copy is made either way.
    }
  }
  return utf8::lossy(saved->native());
}

}  // namespace quorvel::extension
