/*
 * Prepares the arguments for a restarted program and spawns it detached from this process. launch
 * does not wait for the child, so success means only that it was started.
 */
#include "updates/restart.hpp"

#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace quorvel::updates {

std::vector<std::string> restart_arguments(std::vector<std::string> args, bool hidden) {
  if (hidden && std::ranges::find(args, "--hidden") == args.end()) args.emplace_back("--hidden");
  return args;
}

quorvel::core::Result<void> launch(const Restart& restart) {
  std::string program = restart.program.string();
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> args = restart.args;
  // These pointers lead into program and args, so neither may change or go away before posix_spawn
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Blocked and ignored signals survive an exec; the empty mask and the default actions keep the
  // new process from inheriting them.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) return quorvel::core::fail("could not start " + program + ": " + std::strerror(rc));
  return {};
}

}  // namespace quorvel::updates
