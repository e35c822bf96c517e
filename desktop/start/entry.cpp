#include "start/entry.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string_view>

#include "base/memory.hpp"
#include "config.hpp"
#include "integrations/process_path.hpp"
#include "modes/bridge.hpp"
#include "modes/chrome.hpp"
#include "runtime/asio.hpp"
#include "storage/descriptor.hpp"

namespace quorvel::entry {

namespace {

constexpr std::string_view mcp_flag = "--mcp";
constexpr std::string_view extension_prefix = "chrome-extension://";

// A write to a vanished reader must come back as an error, and the standard descriptors must exist,
// so that nothing the process opens later takes their numbers. The allocator's thresholds are fixed
// before any thread starts.
void prepare_process() {
  memory::fix_thresholds();
  ::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      file_system::Descriptor opened(::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY));
      if (opened.get() == fd)
        opened.release();  // it took the missing number itself, and stays
      else if (opened.is_open())
        ::dup2(opened.get(), fd);
    }
  }
}

void say(const std::string& failure) {
  std::string line = failure + "\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
}

// Runs one short-lived mode on a runtime of its own, on this thread only.
template <class Mode>
int run_short_lived(std::string_view error_prefix, Mode mode) {
  std::string failure;
  try {
    asio::io_context context(1);
    quorvel::core::Result<void> outcome;
    asio::co_spawn(context, mode(), [&](std::exception_ptr e, quorvel::core::Result<void> r) {
      if (e) {
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& err) {
          outcome = quorvel::core::fail(err.what());
        }
      } else {
        outcome = std::move(r);
      }
    });
    context.run();
    if (!outcome) failure = outcome.error().message;
  } catch (const std::exception& err) {
    failure = err.what();
  }
  if (failure.empty()) return 0;
  say(std::string(error_prefix) + failure);
  return 1;
}

}  // namespace

Mode choose_mode(std::span<const std::string> args) {
  if (std::ranges::any_of(args, [](const std::string& a) { return a == mcp_flag; })) return Mode::bridge;
  if (std::ranges::any_of(args, [](const std::string& a) { return a.starts_with(extension_prefix); }))
    return Mode::chrome_host;
  return Mode::window;
}

int main_entry(int argc, char** argv, WindowApp window) {
  prepare_process();
  std::vector<std::string> args(argv, argv + argc);
  switch (choose_mode(args)) {
    case Mode::bridge:
      return run_short_lived("quorvel --mcp: ", [] { return bridge::run(); });
    case Mode::chrome_host:
      return run_short_lived("quorvel (chrome host): ", [] { return chrome::run_host(); });
    case Mode::window:
      break;
  }
  return window(std::move(args));
}

std::filesystem::path window_module_path(const std::filesystem::path& executable) {
  auto beside = executable.parent_path() / window_module;
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside;
  return (executable.parent_path() / config::installed_module_folder / window_module).lexically_normal();
}

int run_window(std::vector<std::string> args) {
  auto executable = process_path::running_executable();
  if (!executable) {
    say("quorvel: could not find the window: " + executable.error().message);
    return 1;
  }
  auto path = window_module_path(*executable);
  // Loaded for good: the window runs until the process ends.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    say(std::string("quorvel: could not load the window: ") + ::dlerror());
    return 1;
  }
  using Run = int (*)(std::vector<std::string>*);
  auto run = reinterpret_cast<Run>(::dlsym(module, "quorvel_window_run"));
  if (!run) {
    say(std::string("quorvel: could not load the window: ") + ::dlerror());
    return 1;
  }
  return run(&args);
}

}  // namespace quorvel::entry
