/*
 * Carries an update through three blocking steps: ask yields a Release, download turns it into
 * verified bytes, and install puts those bytes in place of the folder. The caller passes the
 * results from one step to the next, as Updater keeps nothing but its settings. A failure from a
 * lower layer becomes the second entry of the error's chain, after this layer's own text.
 */
#include "updates/updater.hpp"

#include "config.hpp"
#include "core/product.hpp"
#include "updates/download.hpp"
#include "updates/minisign.hpp"

namespace quorvel::updates {

UpdateError UpdateError::failure(std::string text, std::string cause) {
  UpdateError e{Kind::failed, {std::move(text)}};
  // An empty cause is left out, so the chain then holds one text.
  if (!cause.empty()) e.chain.push_back(std::move(cause));
  return e;
}

namespace {

quorvel::core::Failure<UpdateError> failed(std::string text, std::string cause = {}) {
  return quorvel::core::fail(UpdateError::failure(std::move(text), std::move(cause)));
}

}  // namespace

UpdateResult<std::optional<Release>> Updater::ask() const {
  // Without a key no package could be verified, so the network is not even asked.
  if (settings_.public_key.empty()) return failed("this build carries no update key");
  // 1 << 20 limits the description to 1 MiB; packages have their own, larger limit.
  auto body = http::get(settings_.endpoint, {.max_bytes = 1 << 20, .allow_plain_http = settings_.allow_plain_http});
  if (!body) return failed("could not fetch the release description", body.error().message);
  auto release = newer_release(*body, settings_.platform, settings_.running_version);
  if (!release) return failed("the release description cannot be used", release.error().message);
  return *release;
}

UpdateResult<std::string> Updater::download(const Release& release) const {
  auto key = minisign::read_public_key(settings_.public_key);
  if (!key) return failed("the update key cannot be used", key.error().message);
  auto bytes = http::get(release.url, {.max_bytes = settings_.max_package_bytes,
                                       .allow_plain_http = settings_.allow_plain_http});
  if (!bytes) return failed("could not download the release", bytes.error().message);
  // The bytes are returned only after this check and the version check below have both passed;
  // install does not verify a signature again.
  auto trusted = minisign::verify(*bytes, release.signature, *key);
  if (!trusted) return failed("the release's signature is not valid", trusted.error().message);
  auto named = signed_version(*trusted);
  if (!named) return failed("the release's signature is not valid", "it names no version");
  // A valid signature is not enough: a package signed as 2.16.0 but offered as 2.18.0 stops here.
  // The texts must match exactly.
  if (*named != release.version)
    return failed("the release's signature is not valid", "it was made for version " + *named + ", not " + release.version);
  return std::move(*bytes);
}

UpdateResult<std::filesystem::path> Updater::install(const Release& release, std::string_view bytes) const {
  // An explicit folder wins; otherwise the running executable's own install is looked up, which
  // may find none.
  auto folder = settings_.install_folder.empty() ? package::running_install()
                                                 : std::optional<std::filesystem::path>(settings_.install_folder);
  if (!folder) return failed("this copy is not a self-contained install");
  if (auto r = package::install(bytes, *folder, release.version, settings_.step_hook); !r)
    return failed("could not install the release", r.error().message);
  return *folder / std::string(package::program_name);
}

std::optional<UpdaterSettings> settings_for_this_build(const dev_config::Addresses& addresses) {
  UpdaterSettings s;
  s.running_version = std::string(quorvel::core::product::version);
  s.platform = "linux-" + std::string(config::arch);
  // A development copy updates itself only when pointed at an update host of its own.
  if (config::dev_build && addresses.updates == dev_config::built_in().updates) return std::nullopt;
  // install_folder is left empty, so install will look for the running copy's own folder.
  s.endpoint = addresses.updates;
  s.public_key = addresses.updates_key;
  s.allow_plain_http = config::dev_build;
  return s;
}

}  // namespace quorvel::updates
