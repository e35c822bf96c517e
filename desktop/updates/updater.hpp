#pragma once
// The updater: asks the update address for a newer signed release, downloads and verifies it, and
// installs it over the self-contained install folder. Its calls block; the checker runs them off
// the runtime.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dev_config.hpp"
#include "core/result.hpp"
#include "updates/package.hpp"
#include "updates/release.hpp"

namespace quorvel::updates {

// What went wrong with updating. A failure carries its own text first, then its causes.
struct UpdateError {
  enum class Kind {
    no_updater,    // a development copy
    nothing_kept,  // nothing downloaded to install
    installing,    // an installation is under way
    failed,        // the updater or the shell failed
  };
  Kind kind = Kind::failed;
  std::vector<std::string> chain;

  static UpdateError failure(std::string text, std::string cause = {});
};

template <class T>
using UpdateResult = quorvel::core::Result<T, UpdateError>;

struct UpdaterSettings {
  std::string endpoint;                 // the release description's address
  std::string public_key;               // Base64 of a minisign public-key file
  std::string running_version;
  std::string platform;                 // the description's key for this machine, "linux-x86_64"
  std::filesystem::path install_folder; // empty: the running executable's, when it is an install
  bool allow_plain_http = false;        // development builds only
  std::size_t max_package_bytes = std::size_t{1} << 30;
  package::StepHook step_hook;          // for tests that interrupt an installation
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // A newer release for this machine, or nothing.
  UpdateResult<std::optional<Release>> ask() const;
  // The package's bytes, once its signature holds and names the release's version.
  UpdateResult<std::string> download(const Release& release) const;
  // Replaces the install folder by the package; answers the new executable's path.
  UpdateResult<std::filesystem::path> install(const Release& release, std::string_view bytes) const;

 private:
  UpdaterSettings settings_;
};

// The updater of this build from the run's addresses: in a release build the built-in address and
// key; in a development build only when dev-config.json named an "updates" address of its own (its
// "updatesKey", when given, replaces the built-in key). Nothing means this copy does not update itself.
std::optional<UpdaterSettings> settings_for_this_build(const dev_config::Addresses& addresses);

}  // namespace quorvel::updates
