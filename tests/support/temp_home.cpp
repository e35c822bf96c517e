/*
 * Builds a throwaway home folder on disk and the environment that points a child program at it.
 * The config, session and marker files go into one data folder below that home, through a single
 * writer that sets exact modes and throws unless the whole text was written. The signed-in variant
 * writes the config first and then adds the session and the marker. Cleaning up ignores errors,
 * since it runs in destructors.
 */
#include "support/temp_home.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"

namespace quorvel::testing {

namespace {

namespace fs = std::filesystem;

// Can be called again on a folder that exists: the mode is then set once more to owner only,
// whatever the umask gave it. The parent folders keep their default modes.
fs::path made_data_folder(const fs::path& home) {
  auto folder = home / ".local" / "share" / "net.veskand.quorvel";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  return folder;
}

void write_file(const fs::path& path, const std::string& text, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("could not write " + path.string() + ": " + std::strerror(errno));
  // The mode given to open is cut by the umask and ignored for an existing file, so it is set
  // again here. It comes before the write, so a token is not written when the mode could not be
  // set. A short write counts as a failure.
  bool whole = ::fchmod(fd, mode) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ::close(fd);
  if (!whole) throw std::runtime_error("could not write " + path.string());
}

}  // namespace

TempHome::TempHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-home-XXXXXX").string();
  // Replaces the X's in tmpl itself, so the string afterwards holds the folder's real name.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempHome::~TempHome() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempHome::data_folder() const {
  return path_ / ".local" / "share" / "net.veskand.quorvel";
}

std::map<std::string, std::string> xdg_folders_in(const std::filesystem::path& home) {
  const auto runtime = home / ".runtime";
  std::error_code ec;
  // True only when the folder is new, so one that already exists keeps its mode.
  if (fs::create_directory(runtime, ec)) fs::permissions(runtime, fs::perms::owner_all, ec);
  return {{"XDG_CACHE_HOME", (home / ".cache").string()},
          {"XDG_CONFIG_HOME", (home / ".config").string()},
          {"XDG_DATA_HOME", (home / ".local" / "share").string()},
          {"XDG_STATE_HOME", (home / ".local" / "state").string()},
          {"XDG_RUNTIME_DIR", runtime.string()}};
}

std::map<std::string, std::string> TempHome::env() const {
  // A program the test kills leaves its temporary files here, not in the machine's /tmp.
  std::map<std::string, std::string> env = xdg_folders_in(path_);
  env["HOME"] = path_.string();
  env["TMPDIR"] = path_.string();
  for (const char* keep : {"PATH", "DISPLAY", "XAUTHORITY"}) {
    // A variable the test itself lacks is left out, not passed on empty.
    if (const char* v = std::getenv(keep)) env[keep] = v;
  }
  return env;
}

void write_dev_config(const TempHome& home, const DevConfig& config) { write_dev_config(home.path(), config); }

void write_dev_config(const std::filesystem::path& home, const DevConfig& config) {
  // Starts as an object so that a config with nothing set is written as {} and not as null. An
  // address set to an empty string is still written.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [name, value] : {std::pair{"api", &config.api}, std::pair{"apify", &config.apify},
                                    std::pair{"github", &config.github}, std::pair{"updates", &config.updates},
                                    std::pair{"updatesKey", &config.updates_key}})
    if (*value) j[name] = **value;
  write_file(made_data_folder(home) / "dev-config.json", j.dump(), 0644);
}

void signed_in_home(const TempHome& home, const FakeApi& api, const SignedIn& who) {
  signed_in_home(home.path(), api.origin(), who);
}

void signed_in_home(const std::filesystem::path& home, const std::string& api_origin, const SignedIn& who) {
  write_dev_config(home, {.api = api_origin, .apify = who.apify, .github = who.github, .updates = who.updates});
  auto folder = made_data_folder(home);
  write_file(folder / "session.json", nlohmann::ordered_json{{"token", who.token}, {"org", who.org}}.dump(), 0600);
  write_file(folder / "cloud.json", R"({"stage":"moved","copy":null})", 0600);
}

HomeVariable::HomeVariable(const std::filesystem::path& home) {
  // Copied, because the pointer from getenv may not outlive the setenv below. With no HOME set,
  // saved_ stays empty and the destructor unsets it.
  if (const char* h = std::getenv("HOME")) saved_ = h;
  ::setenv("HOME", home.c_str(), 1);
}

HomeVariable::~HomeVariable() {
  if (saved_)
    ::setenv("HOME", saved_->c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace quorvel::testing
