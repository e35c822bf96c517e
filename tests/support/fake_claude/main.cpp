// Stands in for the Claude Code program. The script named by FAKE_CLAUDE_SCRIPT (JSON) steers it:
//   {"records": folder, "version": {"out", "err", "exit"}, "auth": {…}, "runs": [{"steps": [...]}, …]}
// Every start is recorded first, as records/call-<n>.json: its kind ("version", "auth" or "run"),
// argv, cwd, environment, pid and group, the descriptors it was given, the whole of stdin (runs only) and a copy of the file after
// "--system-prompt-file" with its mode. A run then plays the next run's steps of the script in order
// (two runs at once each take their own, under a lock); a step is one object with one of the keys of
// `steps()` below.

#include <fcntl.h>
#include <poll.h>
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
  std::vector<std::string> args;  // after argv[0]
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

// The MCP server of the run's --mcp-config, started at the first tool step and spoken to over its
// standard input and output, one JSON-RPC message a line.
struct McpServer {
  pid_t pid = -1;
  int to = -1;    // its standard input
  int from = -1;  // its standard output
  std::string pending;
  int next_id = 1;
};

McpServer& mcp_server() {
  static McpServer server;
  return server;
}

// The next line the server writes, within 20 seconds; the fake gives up otherwise.
std::string mcp_line(McpServer& s) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    auto nl = s.pending.find('\n');
    if (nl != std::string::npos) {
      auto line = s.pending.substr(0, nl);
      s.pending.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      std::cerr << "fake claude: the MCP server did not answer\n";
      std::exit(94);
    }
    pollfd p{s.from, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    auto n = ::read(s.from, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::cerr << "fake claude: the MCP server ended\n";
      std::exit(95);
    }
    s.pending.append(chunk, static_cast<std::size_t>(n));
  }
}

// Sends one request and answers its response, passing over the server's notifications.
ordered_json mcp_request(McpServer& s, const std::string& method, const ordered_json& params) {
  const int id = s.next_id++;
  write_all(s.to, ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump() + "\n");
  for (;;) {
    auto message = ordered_json::parse(mcp_line(s), nullptr, false);
    if (message.is_object() && message.contains("id") && message["id"] == id) return message;
  }
}

// Ends the MCP server's session: its input closes, and it is waited for.
void disconnect_mcp() {
  auto& s = mcp_server();
  if (s.pid <= 0) return;
  ::close(s.to);
  ::close(s.from);
  int status = 0;
  while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
  }
  s.pid = -1;
}

// Starts the command of the "quorvel" server of the file or text after --mcp-config and opens its
// session; its standard error is the fake's own.
McpServer& connect_mcp(const std::vector<std::string>& args) {
  auto& s = mcp_server();
  if (s.pid > 0) return s;
  std::string config_text;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--mcp-config") config_text = args[i + 1];
  auto config = ordered_json::parse(config_text, nullptr, false);
  if (!config.is_object() || !config.contains("mcpServers")) {
    std::cerr << "fake claude: no --mcp-config to reach a tool through\n";
    std::exit(92);
  }
  const auto& entry = config["mcpServers"]["quorvel"];
  std::vector<std::string> command{entry.at("command").get<std::string>()};
  for (const auto& a : entry.value("args", ordered_json::array())) command.push_back(a.get<std::string>());
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::exit(93);
  s.pid = ::fork();
  if (s.pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    std::vector<char*> argv;
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  s.to = in[1];
  s.from = out[0];
  // Whatever ends the run (its last step, or an exit step) ends the server's session first.
  std::atexit(disconnect_mcp);
  mcp_request(s, "initialize",
              {{"protocolVersion", "2025-06-18"},
               {"capabilities", ordered_json::object()},
               {"clientInfo", {{"name", "claude-code"}, {"version", "2.1.3"}}}});
  write_all(s.to, R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
  return s;
}

// {"tool": {"id", "name", "input"}}: the tool_use line, the call through the MCP server, then the
// tool_result line with the tool's text and whether it failed.
void call_tool(const ordered_json& v, Context& c) {
  const auto id = v.at("id").get<std::string>();
  const auto name = v.at("name").get<std::string>();
  const auto input = v.value("input", ordered_json::object());
  write_all(1, ordered_json{{"type", "assistant"},
                            {"message",
                             {{"role", "assistant"},
                              {"content", ordered_json::array({{{"type", "tool_use"},
                                                                {"id", id},
                                                                {"name", "mcp__quorvel__" + name},
                                                                {"input", input}}})}}}}
                       .dump() +
                   "\n");
  auto& s = connect_mcp(c.args);
  auto answer = mcp_request(s, "tools/call", {{"name", name}, {"arguments", input}});
  ordered_json content = ordered_json::array();
  bool failed = true;
  if (answer.contains("result")) {
    for (const auto& block : answer["result"].value("content", ordered_json::array()))
      if (block.value("type", "") == "text") content.push_back({{"type", "text"}, {"text", block.value("text", "")}});
    failed = answer["result"].value("isError", false);
  } else {
    content.push_back({{"type", "text"}, {"text", answer.value("error", ordered_json::object()).value("message", "")}});
  }
  write_all(1, ordered_json{{"type", "user"},
                            {"message",
                             {{"role", "user"},
                              {"content", ordered_json::array({{{"type", "tool_result"},
                                                                {"tool_use_id", id},
                                                                {"content", content},
                                                                {"is_error", failed}}})}}}}
                       .dump() +
                   "\n");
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
      // A call of the app's own tool, through the MCP server the run was configured with.
      {"tool", call_tool},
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
  c.args = args;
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
