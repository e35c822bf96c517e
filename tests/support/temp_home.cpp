#include "support/temp_home.hpp"

#include <cstdlib>
#include <stdexcept>

namespace quorvel::testing {

TempHome::TempHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-home-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempHome::~TempHome() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempHome::data_folder() const {
  return path_ / "Library" / "Application Support" / "net.veskand.quorvel";
}

std::map<std::string, std::string> TempHome::env() const {
  std::map<std::string, std::string> env{{"HOME", path_.string()}};
  for (const char* keep : {"PATH", "DISPLAY", "XAUTHORITY"}) {
    if (const char* v = std::getenv(keep)) env[keep] = v;
  }
  return env;
}

HomeVariable::HomeVariable(const std::filesystem::path& home) {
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
