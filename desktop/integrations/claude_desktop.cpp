/*
 * Reads, changes and writes back a single member, mcpServers.quorvel, of another program's JSON
 * config. A change runs one way: read_config parses the file, put_entry or remove edits the value
 * in memory, and write_config replaces the file, so an error before that last step leaves the file
 * as it was. add and remove end in status, which reads the disk again and does not rely on the
 * value just written. No state is kept between calls, and connection needs neither the config nor
 * a home folder.
 */
#include "integrations/claude_desktop.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/paths.hpp"
#include "core/json/codec.hpp"
#include "integrations/process_path.hpp"
#include "storage/file_system.hpp"

namespace quorvel::claude {

quorvel::core::Result<nlohmann::ordered_json> server_entry() {
  QV_TRY(auto exe, process_path::running_executable());
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  entry["command"] = exe.string();
  entry["args"] = nlohmann::ordered_json::array({"--mcp"});
  return entry;
}

}  // namespace quorvel::claude

namespace quorvel::claude_desktop {

QV_JSON_DEFINE(DesktopSetup)
QV_JSON_DEFINE(McpConnection)

namespace {

using Json = nlohmann::ordered_json;
using quorvel::core::fail;
using quorvel::core::Result;

constexpr const char* not_laid_out = "Claude Desktop's config is not laid out as expected, so it was left as it is.";
constexpr const char* download_page = "https://claude.ai/download";
constexpr const char* server_key = "quorvel";

bool is_folder(const std::filesystem::path& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool can_look_up(const std::filesystem::path& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0;
}

// The "quorvel" member of mcpServers, when the layout holds one.
const Json* entry_in(const Json& config) {
  // The pointer reaches into config, so it holds only while config lives unchanged. Null covers a
  // missing mcpServers as well as one that is not an object.
  if (!config.is_object()) return nullptr;
  auto servers = config.find("mcpServers");
  if (servers == config.end() || !servers->is_object()) return nullptr;
  auto entry = servers->find(server_key);
  return entry == servers->end() ? nullptr : &*entry;
}

Result<std::string> pretty(const Json& value) { return quorvel::core::json::dump(value, quorvel::core::json::Style::pretty); }

}  // namespace

Result<std::filesystem::path> config_folder() {
  auto home = paths::home();
  if (!home) return fail("could not find the user's settings folder");
  return *home / ".config" / "Claude";
}

Result<std::filesystem::path> config_path() {
  QV_TRY(auto folder, config_folder());
  return folder / "claude_desktop_config.json";
}

Result<Json> read_config() {
  QV_TRY(auto path, config_path());
  if (!can_look_up(path)) return Json::object();
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(std::error_code(errno, std::generic_category()).message());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return fail(std::error_code(errno, std::generic_category()).message());
  // Exceptions are off, so bad text comes back as a discarded value. An empty file is bad text too
  // and fails, while a missing one was answered above with an empty object.
  auto config = Json::parse(text.str(), nullptr, false);
  if (config.is_discarded())
    return fail("Claude Desktop's config (" + path.string() +
                ") is not valid JSON, so it was left as it is. Fix or remove it, then try again.");
  return config;
}

Result<Json> put_entry(Json config, const Json& entry) {
  if (!config.is_object()) return fail(not_laid_out);
  if (!config.contains("mcpServers")) config["mcpServers"] = Json::object();
  // Taken after the insertion above, which may move the members of an ordered object and leave an
  // earlier reference dangling.
  auto& servers = config["mcpServers"];
  if (!servers.is_object()) return fail(not_laid_out);
  servers[server_key] = entry;
  return config;
}

Result<void> write_config(const Json& config) {
  QV_TRY(auto path, config_path());
  QV_TRY(auto home, paths::home());
  // The folder check and the conversion to text both come before the replacement, so a failure in
  // either leaves the file untouched.
  QV_CHECK(paths::refuse_foreign_way(home, path.parent_path()));
  QV_TRY(auto text, pretty(config));
  return file_system::replace_file(path, text + "\n", 0644, ".quorvel");
}

namespace {

// Numbers compare within their sort: non-negative integers, negative integers, floating point.
int kind_of(const Json& v) {
  // These numbers lie above the library's own type values returned at the end, so a number never
  // shares a kind with a string. A 1 parsed from text is stored unsigned and one built from an int
  // is stored signed; both give 102.
  if (v.is_number_float()) return 100;
  if (v.is_number_unsigned()) return 102;
  if (v.is_number_integer()) return v.get<std::int64_t>() < 0 ? 101 : 102;
  return static_cast<int>(v.type());
}

}  // namespace

bool same_json(const Json& a, const Json& b) {
  if (kind_of(a) != kind_of(b)) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      // Keys are unique and the sizes match, so finding each key of a in b is enough.
      for (const auto& [key, value] : a.items()) {
        auto other = b.find(key);
        if (other == b.end() || !same_json(value, *other)) return false;
      }
      return true;
    }
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_json(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      // Both sides have the same kind here. Reading the non-negative ones as unsigned keeps values
      // above the signed 64-bit range exact.
      return kind_of(a) == 101 ? a.get<std::int64_t>() == b.get<std::int64_t>() : a.get<std::uint64_t>() == b.get<std::uint64_t>();
    default:
      return a == b;
  }
}

Result<DesktopSetup> status() {
  QV_TRY(auto folder, config_folder());
  DesktopSetup setup;
  setup.installed = is_folder(folder);
  auto config = read_config();
  // A config that cannot be read or parsed counts as empty, so the caller still learns whether the
  // folder is there. A missing home folder or executable does fail the call.
  Json read = config ? std::move(config).value() : Json::object();
  QV_TRY(auto wanted, claude::server_entry());
  if (const Json* entry = entry_in(read)) {
    setup.added = true;
    setup.current = same_json(*entry, wanted);
  }
  return setup;
}

Result<DesktopSetup> add() {
  QV_TRY(auto folder, config_folder());
  // Tested first, because a missing folder would otherwise read as an empty config and the write
  // would be tried with nowhere to go.
  if (!is_folder(folder))
    return fail(std::string("Claude Desktop does not seem to be installed. Install it from ") + download_page +
                ", open it once, then try again.");
  QV_TRY(auto config, read_config());
  QV_TRY(auto wanted, claude::server_entry());
  QV_TRY(auto updated, put_entry(std::move(config), wanted));
  QV_CHECK(write_config(updated));
  return status();
}

Result<DesktopSetup> remove() {
  QV_TRY(auto path, config_path());
  // Going on without a file would create one holding an empty object.
  if (!can_look_up(path)) return status();
  QV_TRY(auto config, read_config());
  if (config.is_object()) {
    auto servers = config.find("mcpServers");
    if (servers != config.end() && servers->is_object() && servers->contains(server_key)) {
      // The last member takes the removed one's place; the others keep theirs.
      const auto& members = static_cast<const Json::object_t::Container&>(servers->get_ref<const Json::object_t&>());
      // The entry was found, so there is at least one member and this cannot wrap below zero. For
      // a, quorvel, b, c it is 3: a stays, c fills the gap and b follows, giving a, c, b. When
      // quorvel is itself last, the loop stops before it.
      std::size_t last = members.size() - 1;
      Json kept = Json::object();
      for (std::size_t i = 0; i < last; ++i) {
        const auto& member = members[i].first == server_key ? members[last] : members[i];
        kept[member.first] = member.second;
      }
      *servers = std::move(kept);
    }
  }
  QV_CHECK(write_config(config));
  return status();
}

Result<McpConnection> connection() {
  auto wanted = claude::server_entry();
  if (!wanted) return fail("could not find the app's executable: " + wanted.error().message);
  Json document = Json::object();
  document["mcpServers"] = Json::object();
  document["mcpServers"][server_key] = std::move(wanted).value();
  auto text = pretty(document);
  if (!text) return fail("could not write the config: " + text.error().message);
  return McpConnection{std::move(text).value()};
}

Result<void> refresh_entry() {
  QV_TRY(auto config, read_config());
  const Json* entry = entry_in(config);
  if (!entry) return {};
  QV_TRY(auto wanted, claude::server_entry());
  if (same_json(*entry, wanted)) return {};
  // The entry pointer reaches into config and must not be used once config is moved from.
  QV_TRY(auto updated, put_entry(std::move(config), wanted));
  return write_config(updated);
}

}  // namespace quorvel::claude_desktop
