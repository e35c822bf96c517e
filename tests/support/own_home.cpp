// Compiled into every test program (not the support library, whose objects are linked only when
// named): the program runs in a HOME of its own, made as it starts and removed as it ends, with the
// XDG folders below it, so that what the libraries it loads keep (GTK's and dconf's settings, Mesa's
// shader cache) stays there and not in the account's home. A test that needs another HOME sets it.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/temp_home.hpp"

namespace {

class OwnHome {
 public:
  OwnHome() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "quorvel-tests-home-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) return;  // the caller's HOME, then
    home_ = pattern;
    // X finds the display's key below HOME unless told where it is.
    if (const char* caller = std::getenv("HOME"); caller && !std::getenv("XAUTHORITY")) {
      const auto key = std::filesystem::path(caller) / ".Xauthority";
      if (std::filesystem::exists(key, ec)) ::setenv("XAUTHORITY", key.c_str(), 1);
    }
    ::setenv("HOME", home_.c_str(), 1);
    for (const auto& [name, value] : quorvel::testing::xdg_folders_in(home_)) ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~OwnHome() {
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
  }
  OwnHome(const OwnHome&) = delete;
  OwnHome& operator=(const OwnHome&) = delete;

 private:
  std::filesystem::path home_;
};

const OwnHome own_home;

}  // namespace
