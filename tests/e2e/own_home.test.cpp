// Runs traced with strace, as the tests and scripts/try start them: the real window signed in to the
// sample organisation and driven through WebDriver, and one of the shell's own tests started as CTest
// starts it, in the account's HOME. Every file or folder each run (with all it starts) makes, changes or
// takes away lies in its HOME or its temporary folder, or among the system's own (/dev, /proc, /sys):
// the libraries the window loads (Mesa's shader cache, dconf, GTK) take their folders from the XDG
// variables, else from the account's home in the password database.

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<fs::path> on_path(const std::string& program) {
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return fs::path(folder) / program;
  return std::nullopt;
}

// strace's arguments for a run whose every process writes its own trace, "{prefix}.{pid}", of the
// calls that make, change or take away a file or folder, those that succeeded alone, each descriptor
// with its path.
std::vector<std::string> tracing_into(const fs::path& prefix) {
  return {"-ff", "-qq", "-z", "-y", "--seccomp-bpf", "-e", "signal=none", "-o", prefix.string(), "-e",
          "trace=open,openat,openat2,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,symlink,"
          "symlinkat,link,linkat,truncate,chmod,fchmodat,chown,lchown,fchownat,mknod,mknodat,utimensat"};
}

// A call's arguments as strace writes them, split where a comma stands outside quotes and brackets.
std::vector<std::string> arguments_of(std::string_view text) {
  std::vector<std::string> out(1);
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      out.back() += c;
      if (c == '\\' && i + 1 < text.size()) out.back() += text[++i];
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '{' || c == '[' || c == '<') ++depth;
    if (c == '}' || c == ']' || c == '>') --depth;
    if (c == ',' && depth == 0) {
      out.emplace_back();
      if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      continue;
    }
    out.back() += c;
  }
  return out;
}

// The path a quoted argument names, its escapes undone; none for what is not quoted (NULL).
std::optional<std::string> quoted_path(const std::string& argument) {
  if (argument.size() < 2 || argument.front() != '"') return std::nullopt;
  std::string path;
  for (std::size_t i = 1; i + 1 < argument.size(); ++i) {
    if (argument[i] != '\\') {
      path += argument[i];
      continue;
    }
    const char next = argument[++i];
    if (next >= '0' && next <= '7') {
      int value = 0;
      for (int n = 0; n < 3 && i < argument.size() - 1 && argument[i] >= '0' && argument[i] <= '7'; ++n, ++i)
        value = value * 8 + (argument[i] - '0');
      --i;
      path += char(value);
    } else if (next == 'x' && i + 2 < argument.size()) {
      path += char(std::stoi(argument.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
  }
  return path;
}

// The folder a descriptor argument names ("5</a/b>", "AT_FDCWD</cwd>"); none when it names none.
std::optional<std::string> decorated(const std::string& argument) {
  const auto open = argument.find('<');
  if (open == std::string::npos || argument.back() != '>') return std::nullopt;
  return argument.substr(open + 1, argument.size() - open - 2);
}

// What one process's trace made, changed or took away, each path absolute.
void add_written(const fs::path& trace, std::set<std::string>& out) {
  std::ifstream in(trace);
  std::optional<std::string> cwd;  // as the latest AT_FDCWD showed it
  for (std::string line; std::getline(in, line);) {
    const auto open = line.find('(');
    const auto equals = line.rfind(") = ");
    if (open == std::string::npos || equals == std::string::npos || equals < open) continue;
    const std::string call = line.substr(0, open);
    const auto args = arguments_of(std::string_view(line).substr(open + 1, equals - open - 1));
    const std::string result = line.substr(equals + 4);
    for (const auto& a : args)
      if (a.starts_with("AT_FDCWD<")) cwd = decorated(a);
    // The path of argument `at`, relative to the descriptor argument before it when there is one.
    const auto path_at = [&](std::size_t at, bool after_folder) -> std::optional<std::string> {
      if (at >= args.size()) return std::nullopt;
      auto named = quoted_path(args[at]);
      if (!named) return at > 0 && after_folder ? decorated(args[at - 1]) : std::nullopt;  // utimensat(fd, NULL, …)
      if (named->starts_with('/')) return fs::path(*named).lexically_normal().string();
      const auto folder = after_folder && at > 0 ? decorated(args[at - 1]) : cwd;
      if (!folder) return "(below an unknown folder) " + *named;
      return (fs::path(*folder) / *named).lexically_normal().string();
    };
    std::vector<std::optional<std::string>> paths;
    if (call == "open" || call == "openat" || call == "openat2" || call == "creat") {
      const bool at = call != "open" && call != "creat";
      const std::string flags = call == "creat" ? "O_CREAT" : args.size() > (at ? 2u : 1u) ? args[at ? 2 : 1] : "";
      bool writes = false;
      for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_TMPFILE"})
        writes = writes || flags.find(flag) != std::string::npos;
      if (!writes) continue;
      paths.push_back(decorated(result).value_or(path_at(at ? 1 : 0, at).value_or("")));
    } else if (call == "mkdir" || call == "rmdir" || call == "unlink" || call == "truncate" || call == "chmod" ||
               call == "chown" || call == "lchown" || call == "mknod") {
      paths.push_back(path_at(0, false));
    } else if (call == "mkdirat" || call == "unlinkat" || call == "fchmodat" || call == "fchownat" || call == "mknodat" ||
               call == "utimensat") {
      paths.push_back(path_at(1, true));
    } else if (call == "rename" || call == "link" || call == "symlink") {
      if (call == "rename") paths.push_back(path_at(0, false));
      paths.push_back(path_at(1, false));
    } else if (call == "renameat" || call == "renameat2" || call == "linkat") {
      if (call != "linkat") paths.push_back(path_at(1, true));
      paths.push_back(path_at(3, true));
    } else if (call == "symlinkat") {
      paths.push_back(path_at(2, true));
    }
    for (const auto& path : paths)
      if (path && !path->empty()) out.insert(*path);
  }
}

std::set<std::string> written_by(const fs::path& prefix) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(prefix.parent_path()))
    if (entry.path().filename().string().starts_with(prefix.filename().string() + "."))
      add_written(entry.path(), out);
  return out;
}

// The paths written outside the folders given and the system's own.
std::string outside(const std::set<std::string>& written, const std::vector<fs::path>& folders) {
  std::string found;
  for (const auto& path : written) {
    bool inside = false;
    for (const auto& folder : folders)
      inside = inside || path == folder.string() || path.starts_with(folder.string() + "/");
    for (const char* system : {"/dev/", "/proc/", "/sys/"}) inside = inside || path.starts_with(system);
    if (!inside) found += path + "\n";
  }
  return found;
}

TEST(OwnHome, a_window_run_writes_nothing_outside_its_home_and_temporary_folder) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  const auto strace = on_path("strace");
  ASSERT_TRUE(strace) << "strace is missing: scripts/test installs it";
  TempHome home, traces;
  Child sample(QUORVEL_SAMPLE_ORG, {home.path().string()});
  const std::string origin = read_line(sample.stdout_fd(), 20s);
  ASSERT_TRUE(origin.starts_with("http://127.0.0.1:")) << origin;

  const auto prefix = traces.path() / "trace";
  auto args = tracing_into(prefix);
  args.push_back(quorvel_executable());
  {
    WebDriver page(strace->string(), args, home.env(), traces.path() / "driver.log");
    page.wait_for("//nav[@aria-label='Sidebar']", 120s);
    // A few views drawn, as a look around draws them.
    for (const char* view : {"Activities", "Content", "Work"}) page.click(page.wait_for(sidebar_row(view), 60s));
    page.wait_for(sidebar_row("Projects"), 60s);
    EXPECT_TRUE(page.screenshot(traces.path() / "own-home.png"));
    // The program ends as a member quits it, and strace once everything it traced has ended.
    const int tracer = page.program_pid();
    ASSERT_GT(tracer, 0);
    for (int pid : children_of(tracer)) ::kill(pid, SIGTERM);
    EXPECT_TRUE(eventually([&] { return !process_stat(tracer).running(); }, 120s)) << "the traced run never ended";
  }
  sample.close_stdin();
  (void)sample.wait(20s);

  const auto written = written_by(prefix);
  EXPECT_FALSE(written.empty()) << "nothing traced";
  EXPECT_EQ(outside(written, {home.path()}), "") << "written outside HOME (" << home.path().string() << ")";
}

TEST(OwnHome, a_shell_test_started_in_the_account_s_home_writes_nothing_outside_its_temporary_folder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const auto strace = on_path("strace");
  ASSERT_TRUE(strace) << "strace is missing: scripts/test installs it";
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  TempHome temporary, traces;
  const auto prefix = traces.path() / "trace";
  auto args = tracing_into(prefix);
  args.push_back(QUORVEL_SHELL_TESTS);
  // One that shows a web view and its page.
  args.push_back("--gtest_filter=Window.a_command_round_trips_through_ipc");
  ProcessOptions options;
  options.env = {{"HOME", account->pw_dir}, {"TMPDIR", temporary.path().string()}};
  for (const char* kept : {"PATH", "DISPLAY", "XAUTHORITY"})
    if (const char* value = std::getenv(kept)) options.env[kept] = value;
  options.limit = 240s;
  const auto ran = run_process(strace->string(), args, options);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find("[  PASSED  ] 1 test"), std::string::npos) << ran.out;

  const auto written = written_by(prefix);
  EXPECT_FALSE(written.empty()) << "nothing traced";
  EXPECT_EQ(outside(written, {temporary.path()}), "") << "written outside TMPDIR (" << temporary.path().string() << ")";
}

}  // namespace
}  // namespace quorvel::testing
