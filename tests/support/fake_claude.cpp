/*
 * Turns chained C++ calls into the JSON script that the fake program reads, and reads back the
 * records it leaves. Each change to a run or an answer goes through save(), which rewrites the
 * whole script file, so the file is up to date after every call in a chain. The program finds that
 * file through FAKE_CLAUDE_SCRIPT, set for this process by on_path() or for a child by env(). The
 * script names the records folder, where calls() looks for one JSON file per start.
 */
#include "support/fake_claude.hpp"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "support/wait.hpp"

namespace quorvel::testing {
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Keeps an unset variable (nullopt) apart from an empty one, so that put_env can restore either
// exactly.
std::optional<std::string> get_env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void put_env(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

std::string with_bin(const fs::path& bin, const std::optional<std::string>& path) {
  // An empty PATH adds no colon, because an empty entry in PATH means the current directory.
  return path && !path->empty() ? bin.string() + ":" + *path : bin.string();
}

}  // namespace

FakeClaude::Run& FakeClaude::Run::step(const std::string& key, ordered_json value) {
  json_["steps"].push_back(ordered_json{{key, std::move(value)}});
  owner_->save();
  return *this;
}

// The text must be valid UTF-8: dump() in save() throws on anything else. Use raw() for other
// bytes.
FakeClaude::Run& FakeClaude::Run::line(const std::string& text) { return step("line", text); }
// As hexadecimal, since the script is JSON and the bytes need not be UTF-8.
FakeClaude::Run& FakeClaude::Run::raw(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, so that bytes from 0x80 up give indexes 0 to 15: 0xe9 becomes "e9".
  for (unsigned char c : bytes) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return step("hex", hex);
}
FakeClaude::Run& FakeClaude::Run::hex(const std::string& hex) { return step("hex", hex); }
FakeClaude::Run& FakeClaude::Run::err(const std::string& text) { return step("err", text); }
FakeClaude::Run& FakeClaude::Run::err_bytes(std::size_t count) { return step("err_bytes", count); }
FakeClaude::Run& FakeClaude::Run::sleep(std::chrono::milliseconds delay) { return step("sleep_ms", delay.count()); }
FakeClaude::Run& FakeClaude::Run::close_stdout() { return step("close_stdout", true); }
FakeClaude::Run& FakeClaude::Run::hang() { return step("hang", true); }
FakeClaude::Run& FakeClaude::Run::fork_sleeper() { return step("fork_sleeper", true); }
FakeClaude::Run& FakeClaude::Run::exit(int status) { return step("exit", status); }

FakeClaude::Run& FakeClaude::Run::tool(const std::string& id, const std::string& name, ordered_json input) {
  return step("tool", {{"id", id}, {"name", name}, {"input", std::move(input)}});
}

FakeClaude::Run& FakeClaude::Run::skip_stdin() {
  // A setting of the whole run, not a step, so its place in the chain makes no difference.
  json_["read_stdin"] = false;
  owner_->save();
  return *this;
}

FakeClaude::FakeClaude(const fs::path& folder)
    : bin_(folder / "bin"), script_(folder / "fake-claude.json"), records_(folder / "fake-claude-records") {
  fs::create_directories(bin_);
  fs::create_directories(records_);
  // create_symlink fails when the name exists, so a link left in a reused folder goes first;
  // remove() takes the link, not its target. Records already in the folder stay and are read by
  // calls().
  fs::remove(program());
  fs::create_symlink(QUORVEL_FAKE_CLAUDE, program());
  save();
}

FakeClaude::~FakeClaude() {
  if (on_path_) {
    put_env("PATH", old_path_);
    put_env("FAKE_CLAUDE_SCRIPT", old_script_);
  }
}

FakeClaudeFirst::FakeClaudeFirst() : old_tmpdir_(get_env("TMPDIR")) {
  std::filesystem::create_directories(temp);
  ::setenv("TMPDIR", temp.c_str(), 1);
  claude.on_path();
}

// TMPDIR is restored here; the members then go in reverse order, so claude puts PATH back before
// claude_home, which holds its folder, is destroyed.
FakeClaudeFirst::~FakeClaudeFirst() { put_env("TMPDIR", old_tmpdir_); }

FakeClaude& FakeClaude::version(const std::string& out, int exit, const std::string& err) {
  answers_["version"] = {{"out", out}, {"err", err}, {"exit", exit}};
  save();
  return *this;
}

FakeClaude& FakeClaude::auth(const std::string& out, int exit, const std::string& err) {
  answers_["auth"] = {{"out", out}, {"err", err}, {"exit", exit}};
  save();
  return *this;
}

FakeClaude::Run& FakeClaude::run() {
  runs_.push_back(Run(*this));
  save();
  // The reference stays valid as more runs are added, since push_back on a deque does not move its
  // elements.
  return runs_.back();
}

void FakeClaude::save() const {
  ordered_json script = {{"records", records_.string()}};
  for (const auto& [key, value] : answers_.items()) script[key] = value;
  script["runs"] = ordered_json::array();
  for (const auto& r : runs_) script["runs"].push_back(r.json_);
  auto part = script_;
  // Written beside the script and renamed over it, so a program starting meanwhile reads the old
  // script or the new one, not half of one.
  part += ".part";
  {
    // The inner block closes the stream, which flushes it, before the rename.
    std::ofstream out(part, std::ios::trunc);
    out << script.dump(2);
  }
  fs::rename(part, script_);
}

void FakeClaude::on_path() {
  // Only the first call remembers the old values. A second would otherwise save the changed PATH
  // as the one to restore, and put bin_ on it twice.
  if (!on_path_) {
    old_path_ = get_env("PATH");
    old_script_ = get_env("FAKE_CLAUDE_SCRIPT");
    on_path_ = true;
  }
  ::setenv("PATH", with_bin(bin_, old_path_).c_str(), 1);
  ::setenv("FAKE_CLAUDE_SCRIPT", script_.c_str(), 1);
}

std::map<std::string, std::string> FakeClaude::env(std::map<std::string, std::string> base) const {
  auto found = base.find("PATH");
  // A base without PATH gets bin_ alone; this process's own PATH is not consulted.
  base["PATH"] = with_bin(bin_, found == base.end() ? std::nullopt : std::optional<std::string>(found->second));
  base["FAKE_CLAUDE_SCRIPT"] = script_.string();
  return base;
}

std::vector<FakeClaudeCall> FakeClaude::calls() const {
  std::vector<std::pair<int, fs::path>> files;
  for (const auto& entry : fs::directory_iterator(records_)) {
    auto name = entry.path().filename().string();
    if (name.rfind("call-", 0) != 0 || entry.path().extension() != ".json") continue;
    // stoi stops at the dot, so "call-10.json" gives 10. Sorting by number puts it after
    // "call-2.json", which sorting by name would not.
    files.emplace_back(std::stoi(name.substr(5)), entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<FakeClaudeCall> calls;
  for (const auto& [number, path] : files) {
    auto j = ordered_json::parse(slurp(path));
    FakeClaudeCall c;
    c.kind = j.at("kind");
    c.run = j.value("run", -1);
    c.argv = j.at("argv").get<std::vector<std::string>>();
    c.cwd = j.at("cwd");
    c.env = j.at("env").get<std::map<std::string, std::string>>();
    c.stdin_text = j.value("stdin", "");
    // A prompt that is not an object leaves c.prompt empty, but the key itself must be there, as
    // at() throws without it.
    if (j.at("prompt").is_object()) {
      const auto& p = j.at("prompt");
      c.prompt = FakeClaudeCall::Prompt{p.at("path"), p.at("exists"), p.value("mode", 0u), p.value("text", "")};
    }
    c.pid = j.at("pid");
    c.pgid = j.at("pgid");
    c.fds = j.at("fds").get<std::vector<int>>();
    c.children = j.at("children").get<std::vector<int>>();
    calls.push_back(std::move(c));
  }
  return calls;
}

std::vector<FakeClaudeCall> FakeClaude::runs() const {
  auto all = calls();
  std::vector<FakeClaudeCall> runs;
  for (auto& c : all)
    if (c.kind == "run") runs.push_back(std::move(c));
  return runs;
}

// Signal 0 delivers nothing and only checks for existence. Failing with EPERM means the process
// exists, so only ESRCH counts as gone. The pid must be positive, as zero and negative values
// address groups.
bool process_gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }
// A negative argument addresses the group, so pgid must be above 1: kill(-1, 0) would ask about
// every process.
bool group_gone(int pgid) { return ::kill(-pgid, 0) != 0 && errno == ESRCH; }

}  // namespace quorvel::testing
