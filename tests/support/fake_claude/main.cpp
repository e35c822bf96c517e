// Stands in for the Claude Code program. The script named by FAKE_CLAUDE_SCRIPT (JSON) steers it:
//   {"records": folder, "version": {"out", "err", "exit"}, "auth": {…}, "runs": [{"steps": [...]}, …]}
// Every start is recorded first, as records/call-<n>.json: its kind ("version", "auth" or "run"),
// argv, cwd, environment, pid and group, the descriptors it was given, the whole of stdin (runs only) and a copy of the file after
// "--system-prompt-file" with its mode. A run then plays the next run's steps of the script in order
// (two runs at once each take their own, under a lock); a step is one object with one of the keys of
// `steps()` below.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

struct Context {
  fs::path records;
  int call = 0;
  ordered_json record;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  auto part = p;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
  }
  fs::rename(part, p);
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::exit(141);  // the reader went away
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string read_all(int fd) {
  std::string out;
  char chunk[65536];
  for (;;) {
    auto n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

// The next number of a counter file in the records folder, taken under an exclusive lock.
int next_number(const fs::path& records, const std::string& name) {
  auto path = records / ("." + name);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) std::exit(90);
  ::flock(fd, LOCK_EX);
  char text[32] = {};
  auto n = ::pread(fd, text, sizeof text - 1, 0);
  int value = n > 0 ? std::atoi(text) : 0;
  auto next = std::to_string(value + 1);
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, next.data(), next.size(), 0) < 0) std::exit(91);
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return value;
}

ordered_json environment() {
  ordered_json env = ordered_json::object();
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

ordered_json prompt_copy(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--system-prompt-file") continue;
    struct stat st {};
    if (::stat(args[i + 1].c_str(), &st) != 0) return {{"path", args[i + 1]}, {"exists", false}};
    return {{"path", args[i + 1]}, {"exists", true}, {"mode", st.st_mode & 07777}, {"text", read_file(args[i + 1])}};
  }
  return nullptr;
}

void save_record(const Context& c) { write_file(c.records / ("call-" + std::to_string(c.call) + ".json"), c.record.dump(2)); }

// A scripted answer to --version or auth status: its output, error text and exit status.
[[noreturn]] void answer(const ordered_json& a) {
  if (a.is_object()) {
    write_all(1, a.value("out", ""));
    write_all(2, a.value("err", ""));
    std::exit(a.value("exit", 0));
  }
  std::exit(1);
}

using Step = std::function<void(const ordered_json& value, Context& c)>;

void sleep_ms(long long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The steps a run can play; the key names the step, its value is the step's argument.
const std::map<std::string, Step>& steps() {
  static const std::map<std::string, Step> table{
      // One line on stdout, "\n" added.
      {"line", [](const ordered_json& v, Context&) { write_all(1, v.get<std::string>() + "\n"); }},
      // Bytes on stdout as they are; "hex" for bytes that are not text.
      {"raw", [](const ordered_json& v, Context&) { write_all(1, v.get<std::string>()); }},
      {"hex",
       [](const ordered_json& v, Context&) {
         auto hex = v.get<std::string>();
         std::string bytes;
         for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
         write_all(1, bytes);
       }},
      {"err", [](const ordered_json& v, Context&) { write_all(2, v.get<std::string>()); }},
      // This many bytes of "e" on stderr, in one go: more than a pipe holds.
      {"err_bytes", [](const ordered_json& v, Context&) { write_all(2, std::string(v.get<std::size_t>(), 'e')); }},
      {"sleep_ms", [](const ordered_json& v, Context&) { sleep_ms(v.get<long long>()); }},
      {"close_stdout", [](const ordered_json&, Context&) { ::close(1); }},
      {"close_stderr", [](const ordered_json&, Context&) { ::close(2); }},
      // Silence until killed.
      {"hang",
       [](const ordered_json&, Context&) {
         for (;;) ::pause();
       }},
      // A child in the same group that sleeps until killed; its pid joins the record's "children".
      {"fork_sleeper",
       [](const ordered_json&, Context& c) {
         pid_t child = ::fork();
         if (child == 0) {
           // It holds none of the pipes: only its group ties it to the run.
           ::close(0);
           ::close(1);
           ::close(2);
           for (;;) ::pause();
         }
         c.record["children"].push_back(child);
         save_record(c);
       }},
      {"exit", [](const ordered_json& v, Context&) { std::exit(v.get<int>()); }},
  };
  return table;
}

// The descriptors open at the start, before the fake opens any of its own.
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    // The listing's own descriptor is the folder it lists.
    auto target = fs::read_symlink(entry.path(), ec);
    if (!ec && target.filename() == "fd" && target.parent_path().parent_path() == "/proc") continue;
    fds.push_back(std::stoi(entry.path().filename().string()));
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

}  // namespace

int main(int argc, char** argv) {
  auto fds = open_descriptors();
  const char* script_path = std::getenv("FAKE_CLAUDE_SCRIPT");
  if (!script_path) {
    std::cerr << "fake claude: FAKE_CLAUDE_SCRIPT is not set\n";
    return 2;
  }
  auto script = ordered_json::parse(read_file(script_path));
  std::vector<std::string> args(argv + 1, argv + argc);

  Context c;
  c.records = script.at("records").get<std::string>();
  fs::create_directories(c.records);
  c.call = next_number(c.records, "calls");

  std::string kind = "run";
  if (args == std::vector<std::string>{"--version"}) kind = "version";
  if (args == std::vector<std::string>{"auth", "status", "--json"}) kind = "auth";

  c.record = {{"kind", kind},
              {"argv", std::vector<std::string>(argv, argv + argc)},
              {"cwd", fs::current_path().string()},
              {"env", environment()},
              {"pid", ::getpid()},
              {"pgid", ::getpgrp()},
              {"fds", fds},
              {"prompt", prompt_copy(args)},
              {"children", ordered_json::array()}};

  if (kind != "run") {
    save_record(c);
    answer(script.value(kind, ordered_json()));
  }

  auto runs = script.value("runs", ordered_json::array());
  int run = next_number(c.records, "runs");
  c.record["run"] = run;
  const ordered_json empty = ordered_json::object();
  const auto& played = run < static_cast<int>(runs.size()) ? runs[static_cast<std::size_t>(run)] : empty;
  c.record["stdin"] = played.value("read_stdin", true) ? read_all(0) : std::string();
  save_record(c);

  for (const auto& step : played.value("steps", ordered_json::array())) {
    for (const auto& [key, value] : step.items()) {
      auto found = steps().find(key);
      if (found == steps().end()) {
        std::cerr << "fake claude: no step called " << key << "\n";
        return 3;
      }
      found->second(value, c);
    }
  }
  return 0;
}
