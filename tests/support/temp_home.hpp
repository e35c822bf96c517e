#pragma once
// A temporary HOME for one test, removed afterwards, and the files that make it the home of a
// development build pointed at fakes, signed in or not.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorvel::testing {

class FakeApi;

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // HOME/.local/share/net.veskand.quorvel
  std::filesystem::path data_folder() const;
  // A child environment: HOME and TMPDIR set to this folder with the XDG folders below it
  // (xdg_folders_in), PATH, DISPLAY and XAUTHORITY kept, nothing else.
  std::map<std::string, std::string> env() const;

 private:
  std::filesystem::path path_;
};

// The XDG folders below a HOME, each where it is when no variable names it, and the runtime folder
// (made here, 0700): the libraries a program loads take the account's home from the password database
// (Mesa's shader cache) or the caller's runtime folder (dconf) unless these name them. Where Quorvel
// keeps its own files no XDG variable changes.
std::map<std::string, std::string> xdg_folders_in(const std::filesystem::path& home);

// The addresses of dev-config.json; each one left out keeps the build's own.
struct DevConfig {
  std::optional<std::string> api;          // the API server's origin
  std::optional<std::string> apify;        // Apify's API base
  std::optional<std::string> github;       // GitHub's web origin
  std::optional<std::string> updates;      // the release description's address
  std::optional<std::string> updates_key;  // "updatesKey": the key that signs the test's releases
};

// Writes dev-config.json into the home's data folder, making the folder (0700) when missing.
void write_dev_config(const TempHome& home, const DevConfig& config);
void write_dev_config(const std::filesystem::path& home, const DevConfig& config);

// Who is signed in, and the other addresses of dev-config.json beside the fake's origin.
struct SignedIn {
  std::string token;
  std::string org;
  std::optional<std::string> apify;
  std::optional<std::string> github;
  std::optional<std::string> updates;
};

// Makes the home of a member signed in to an org whose data has moved to the cloud: session.json
// (0600), the marker cloud.json at "moved", and dev-config.json sending the API calls to the fake.
void signed_in_home(const TempHome& home, const FakeApi& api, const SignedIn& who);
// The same in any folder used as HOME, for an API server at that origin.
void signed_in_home(const std::filesystem::path& home, const std::string& api_origin, const SignedIn& who);

// HOME set to a folder for as long as this lives, then put back as it was (or unset again), so
// that a test changing HOME leaves the next one in the same process unaffected.
class HomeVariable {
 public:
  explicit HomeVariable(const std::filesystem::path& home);
  ~HomeVariable();
  HomeVariable(const HomeVariable&) = delete;
  HomeVariable& operator=(const HomeVariable&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace quorvel::testing
