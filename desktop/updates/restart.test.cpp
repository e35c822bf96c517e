#include "updates/restart.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::updates {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Restart, adds_hidden_once_and_only_when_asked) {
  EXPECT_EQ(restart_arguments({"--account", "2"}, false), (std::vector<std::string>{"--account", "2"}));
  EXPECT_EQ(restart_arguments({"--account", "2"}, true), (std::vector<std::string>{"--account", "2", "--hidden"}));
  EXPECT_EQ(restart_arguments({"--hidden"}, true), std::vector<std::string>{"--hidden"});
  EXPECT_EQ(restart_arguments({}, true), std::vector<std::string>{"--hidden"});
}

TEST(Restart, starts_the_program_with_its_arguments_and_none_of_our_descriptors) {
  // The new version must not inherit a listening guard socket, or it would hand over to the
  // process that is ending; the guard here is left inheritable on purpose.
  testing::TempHome home;
  int guard = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(guard, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = "quorvel-restart-test-" + std::to_string(::getpid());
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  ASSERT_EQ(::bind(guard, reinterpret_cast<sockaddr*>(&address), sizeof(sa_family_t) + 1 + name.size()), 0);
  ASSERT_EQ(::listen(guard, 1), 0);

  fs::path script = home.path() / "quorvel";
  fs::path out = home.path() / "out.txt";
  std::ofstream(script) << "#!/bin/sh\n{ printf '%s|' \"$@\"; echo; for f in /proc/$$/fd/*; do readlink \"$f\"; done | tr '\\n' ' '; } > \""
                        << out.string() << ".part\"\nmv \"" << out.string() << ".part\" \"" << out.string() << "\"\n";
  fs::permissions(script, fs::perms::owner_all);

  auto started = launch({script, {"--flag", "two words", "--hidden"}});
  ASSERT_TRUE(started) << started.error().message;
  testing::eventually([&] { return fs::exists(out); }, 20s, 10ms);
  ::close(guard);
  std::ifstream in(out);
  std::string args, fds;
  std::getline(in, args);
  std::getline(in, fds);
  EXPECT_EQ(args, "--flag|two words|--hidden|");
  // The standard three come from us; anything else the shell opens itself, and it opens no socket.
  EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
  EXPECT_NE(fds.find("/"), std::string::npos) << fds;
}

TEST(Restart, says_when_the_program_cannot_start) {
  auto r = launch({"/nonexistent/quorvel", {}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message.starts_with("could not start /nonexistent/quorvel")) << r.error().message;
}

}  // namespace
}  // namespace quorvel::updates
