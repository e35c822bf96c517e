#pragma once
// The browser extension that the build carries: copying it to the user's Downloads folder, and
// telling the version it carries from the one the extension last reported.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::extension {

// The command and the MCP tool put this before the reason a save failed.
inline constexpr std::string_view save_failed = "could not save the Chrome extension: ";
inline constexpr std::string_view no_extension = "this build of Quorvel has no Chrome extension in it";
inline constexpr std::string_view copy_name = "Quorvel Extension";

// Fixed for the run, set at start-up.
struct Folders {
  std::filesystem::path extension;  // the folder "extension" in the application's resources
  std::filesystem::path downloads;  // HOME/Downloads
};

// The version the extension reported since the application started; never stored on disk.
class InstalledVersion {
 public:
  std::optional<std::string> get() const {
    std::lock_guard lock(mutex_);
    return version_;
  }
  void set(std::string version) {
    std::lock_guard lock(mutex_);
    version_ = std::move(version);
  }
  // Stores a report and tells whether it changed the version: the first report of a run always does.
  bool report(std::string version) {
    std::lock_guard lock(mutex_);
    const bool changed = version_ != version;
    version_ = std::move(version);
    return changed;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> version_;
};

struct Versions {
  std::optional<std::string> bundled;
  std::optional<std::string> installed;
  bool current = false;

  static constexpr auto describe() {
    namespace json = quorvel::core::json;
    return json::record<Versions>(
        "The extension's versions.",
        json::field<&Versions::bundled>("bundled", "The version this build carries; null when it carries none."),
        json::field<&Versions::installed>("installed", "The version the extension reported since the app started."),
        json::field<&Versions::current>("current", "Whether the extension runs the version this build carries."));
  }
};
QV_JSON(Versions);

// {"bundled":…,"installed":…,"current":…}, members in that order.
nlohmann::ordered_json to_json(const Versions& versions);

// The folder's "manifest.json" as JSON; nothing when it cannot be read or parsed.
std::optional<nlohmann::ordered_json> read_manifest(const std::filesystem::path& folder);

// Copies a folder's entries recursively into target (created with its parents). Sub-folders are
// judged without following links; anything else is copied as a file, contents and permission bits,
// through any link. Stops at the first error, keeping what was copied.
quorvel::core::Result<void> copy_folder(const std::filesystem::path& from, const std::filesystem::path& target);

// Copies the extension to Downloads/"Quorvel Extension", replacing an earlier copy only when its
// manifest names it "Quorvel". Answers the copy's path.
quorvel::core::Result<std::filesystem::path> save(const Folders& folders);

Versions versions(const Folders& folders, const InstalledVersion& installed);

// Shows a folder in the file manager; best effort.
using Reveal = std::function<void(const std::filesystem::path&)>;

// The body of the command download_extension: the saved folder's path as text (invalid UTF-8
// replaced), or the sentence "could not save the Chrome extension: …".
quorvel::core::Result<std::string> download(const Folders& folders, const Reveal& reveal);

}  // namespace quorvel::extension
