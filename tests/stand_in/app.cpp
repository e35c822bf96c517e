// Stands in for the window application when a client starts it: it notes how it was started in
// HOME/stand-in.log and, when HOME/stand-in.json asks for it, listens on the application's socket
// after a delay and echoes one connection.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

bool is_null_device(int fd) {
  struct stat mine, null;
  return ::fstat(fd, &mine) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(mine.st_mode) &&
         mine.st_rdev == null.st_rdev;
}

}  // namespace

int main(int argc, char** argv) {
  ::alarm(60);  // never outlive the test that started it
  const char* home_env = std::getenv("HOME");
  if (!home_env) return 2;
  std::filesystem::path home(home_env);

  nlohmann::json started;
  started["args"] = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) started["args"].push_back(argv[i]);
  started["pid"] = ::getpid();
  started["pgid"] = ::getpgrp();
  started["nullStdio"] = is_null_device(0) && is_null_device(1) && is_null_device(2);
  std::ofstream(home / "stand-in.log", std::ios::app) << started.dump() << "\n";

  std::ifstream config_file(home / "stand-in.json");
  if (!config_file) return 0;
  auto config = nlohmann::json::parse(config_file, nullptr, false);
  if (!config.is_object() || !config.contains("listenAfterMs")) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(config["listenAfterMs"].get<int>()));

  auto path = home / ".local" / "share" / "net.veskand.quorvel" / "mcp.sock";
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::remove(path);
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0)
    return 3;
  int peer = ::accept(listener, nullptr, nullptr);
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(peer, buffer, sizeof buffer);
    if (n <= 0) break;
    if (::write(peer, buffer, std::size_t(n)) != n) break;
  }
  ::unlink(path.c_str());
  return 0;
}
