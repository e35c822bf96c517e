#pragma once
// The fake Claude Code program (tests/support/fake_claude) as `claude` in a test's own bin folder,
// with its script written from C++ and its records read back. A run's steps play in order:
//
//   FakeClaude claude(home.path());
//   claude.run().line(R"({"type":"result","result":"hi"})").err("a warning\n").exit(0);
//   claude.on_path();                      // this process finds it first on PATH
//   ... run it ...
//   auto calls = claude.runs();            // argv, cwd, environment, stdin and the prompt file's copy

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_home.hpp"

namespace quorvel::testing {

// What the fake recorded of one start, before it played anything.
struct FakeClaudeCall {
  std::string kind;  // "version", "auth" or "run"
  int run = -1;      // for a run: which of the script's runs it played, from 0
  std::vector<std::string> argv;  // argv[0] included
  std::string cwd;
  std::map<std::string, std::string> env;
  std::string stdin_text;  // the whole of it (runs only)
  struct Prompt {
    std::string path;
    bool exists = false;
    unsigned mode = 0;  // permission bits
    std::string text;
  };
  std::optional<Prompt> prompt;  // the file after "--system-prompt-file", when there was one
  int pid = 0;
  int pgid = 0;
  std::vector<int> fds;       // the descriptors open when it started
  std::vector<int> children;  // the sleepers it forked
};

class FakeClaude {
 public:
  // The steps of one run of the script.
  class Run {
   public:
    Run& line(const std::string& text);  // text and "\n" on stdout
    Run& raw(const std::string& bytes);  // bytes on stdout as they are
    Run& hex(const std::string& hex);    // bytes given in hexadecimal on stdout
    Run& err(const std::string& text);
    Run& err_bytes(std::size_t count);   // that many bytes on stderr at once
    Run& sleep(std::chrono::milliseconds delay);
    Run& close_stdout();
    Run& hang();                          // silent until killed
    Run& fork_sleeper();                  // a child in its group, holding none of its pipes
    Run& exit(int status);
    Run& skip_stdin();                    // plays without reading its input
    // A call of the app's tool as Claude Code makes one: the tool_use line (the name with the MCP
    // server's prefix), the call through the command of --mcp-config, then the tool_result line with
    // the tool's text and whether it failed.
    Run& tool(const std::string& id, const std::string& name, nlohmann::ordered_json input);
    // Any step of the fake by its key, for steps this helper has no method for.
    Run& step(const std::string& key, nlohmann::ordered_json value);

   private:
    friend class FakeClaude;
    Run(FakeClaude& owner) : owner_(&owner) {}
    FakeClaude* owner_;
    nlohmann::ordered_json json_ = {{"steps", nlohmann::ordered_json::array()}};
  };

  // Makes folder/bin/claude (the fake), folder/fake-claude.json (the script) and folder/records.
  explicit FakeClaude(const std::filesystem::path& folder);
  ~FakeClaude();  // puts back this process's PATH and FAKE_CLAUDE_SCRIPT when on_path() changed them
  FakeClaude(const FakeClaude&) = delete;
  FakeClaude& operator=(const FakeClaude&) = delete;

  const std::filesystem::path& bin() const { return bin_; }
  std::filesystem::path program() const { return bin_ / "claude"; }
  const std::filesystem::path& script() const { return script_; }
  const std::filesystem::path& records() const { return records_; }

  // The answers to "--version" and to "auth status --json".
  FakeClaude& version(const std::string& out, int exit = 0, const std::string& err = "");
  FakeClaude& auth(const std::string& out, int exit = 0, const std::string& err = "");
  // A new run; runs are taken in the order they were added.
  Run& run();

  // This process's PATH starts with bin(), and FAKE_CLAUDE_SCRIPT names the script.
  void on_path();
  // The same for a child's environment.
  std::map<std::string, std::string> env(std::map<std::string, std::string> base) const;

  // Every start recorded so far, in order; runs() only the runs.
  std::vector<FakeClaudeCall> calls() const;
  std::vector<FakeClaudeCall> runs() const;

 private:
  void save() const;

  std::filesystem::path bin_, script_, records_;
  nlohmann::ordered_json answers_ = nlohmann::ordered_json::object();
  std::deque<Run> runs_;
  bool on_path_ = false;
  std::optional<std::string> old_path_, old_script_;
};

// For tests of the running application: the fake first on PATH and TMPDIR a folder of its own, from
// before the application starts until after it stopped. List it before AppHarness among a fixture's
// bases: changing the environment while the application's threads read it is a data race.
class FakeClaudeFirst {
 protected:
  FakeClaudeFirst();
  ~FakeClaudeFirst();
  FakeClaudeFirst(const FakeClaudeFirst&) = delete;
  FakeClaudeFirst& operator=(const FakeClaudeFirst&) = delete;

  TempHome claude_home;
  FakeClaude claude{claude_home.path() / "claude"};
  // TMPDIR meanwhile, where the prompt files go.
  const std::filesystem::path temp = claude_home.path() / "tmp";

 private:
  std::optional<std::string> old_tmpdir_;
};

// Whether no process (not even a zombie) has this pid, and whether no process is in this group.
bool process_gone(int pid);
bool group_gone(int pgid);

}  // namespace quorvel::testing
