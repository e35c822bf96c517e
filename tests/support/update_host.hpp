#pragma once
// A stand-in for the update host: plain HTTP on 127.0.0.1, serving release descriptions and
// packages that a test publishes, and the means to make them: a signing key made at test time and
// ZIP packages of a whole install folder.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvel::testing {

class UpdateHost {
 public:
  UpdateHost();
  ~UpdateHost();
  UpdateHost(const UpdateHost&) = delete;
  UpdateHost& operator=(const UpdateHost&) = delete;

  // "http://127.0.0.1:<port>" followed by path.
  std::string url(std::string_view path) const;
  // Answers GET path with status and body from now on; anything else is 404.
  void publish(const std::string& path, std::string body, int status = 200);
  // Answers to path wait until let_go(path).
  void hold(const std::string& path);
  void let_go(const std::string& path);
  // How many requests for path have arrived (held ones included).
  int requests(const std::string& path) const;

 private:
  struct Route {
    int status = 200;
    std::string body;
    bool held = false;
    bool published = false;
  };
  void accept_loop();
  void answer(int fd);

  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> counts_;
  bool stopping_ = false;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

// An Ed25519 key pair made at test time, signing in minisign's format.
class ReleaseKey {
 public:
  ReleaseKey();
  // The Base64 text of the minisign public-key file, as the build setting carries it.
  std::string public_key() const;
  // The text of a minisign signature file over bytes with this trusted comment.
  std::string sign(std::string_view bytes, std::string_view trusted_comment, bool prehashed = true) const;
  // A signature whose trusted comment names version, as releases are signed.
  std::string sign_release(std::string_view bytes, std::string_view version) const;

 private:
  std::uint8_t key_id_[8];
  std::uint8_t public_[32];
  std::uint8_t secret_[64];
};

struct PackageFile {
  std::string name;  // as stored in the ZIP; a name ending in "/" is a folder
  std::string content;
  unsigned mode = 0644;
  bool link = false;  // stored as a symbolic link to content
};

// A ZIP of the files, with their Unix modes.
std::string zip_of(const std::vector<PackageFile>& files);
// The files of a whole install of version: the executable "quorvel" (a script that, started, writes
// its version and arguments into the file "started" beside the install folder),
// "install.json", and a file below a folder.
std::vector<PackageFile> install_files(std::string_view version);
// A package of install_files(version).
std::string package_of(std::string_view version);
// Writes the files of install_files(version) into folder (created).
void make_install(const std::filesystem::path& folder, std::string_view version);
// The release description offering version for this machine.
std::string release_description(std::string_view version, std::string_view package_url, std::string_view signature);
// This machine's key in release descriptions.
std::string this_platform();

}  // namespace quorvel::testing
