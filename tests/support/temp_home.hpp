#pragma once
// A temporary HOME for one test, removed afterwards.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorvel::testing {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // HOME/Library/Application Support/net.veskand.quorvel
  std::filesystem::path data_folder() const;
  // A child environment: HOME set to this folder, PATH and DISPLAY kept, nothing else.
  std::map<std::string, std::string> env() const;

 private:
  std::filesystem::path path_;
};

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
