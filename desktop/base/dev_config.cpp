/*
 * Works out the service addresses of a run by starting from the built-in ones and replacing those
 * that a development build's JSON file names. A value is checked before it is stored, so a bad one
 * leaves the built-in address in place and adds a line to the complaints. addresses() does this
 * once for each data folder, keeps the result for the life of the process and logs the complaints
 * at that time.
 */
#include "base/dev_config.hpp"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <boost/url/parse.hpp>
#include <nlohmann/json.hpp>

#include "base/paths.hpp"
#include "config.hpp"
#include "storage/logs.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::dev_config {

namespace {

// An http or https address with a host; an origin also has no path, query or fragment.
bool usable(const std::string& text, bool origin) {
  auto url = boost::urls::parse_absolute_uri(text);
  if (!url) return false;
  if (url->scheme() != "http" && url->scheme() != "https") return false;
  if (!url->has_authority() || url->encoded_host().empty()) return false;
  if (origin && (!url->encoded_path().empty() || url->has_query())) return false;
  return true;
}

}  // namespace

Addresses built_in() {
  return {std::string(config::api_origin), std::string(config::apify_base), std::string(config::github_origin),
          std::string(config::updates_url), std::string(config::updates_public_key)};
}

Addresses read(const std::filesystem::path& data_folder, std::string& complaints) {
  Addresses out = built_in();
  if (!config::dev_build) return out;
  auto file = data_folder / "dev-config.json";
  std::error_code ec;
  // With the error code overload a failed lookup also counts as no file, and neither case is a
  // complaint.
  if (!std::filesystem::exists(file, ec)) return out;
  auto complain = [&](const std::string& what) { complaints += file.string() + ": " + what + "\n"; };
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    complain("can't be read");
    return out;
  }
  auto json = cloud::read_json_strictly(text.str());
  if (!json || !json->is_object()) {
    complain("is not one JSON object");
    return out;
  }
  enum class Form { origin, address, text };
  struct Member {
    const char* name;
    std::string* slot;
    Form form;
  };
  Member members[] = {{"api", &out.api, Form::origin},
                      {"apify", &out.apify, Form::address},
                      {"github", &out.github, Form::origin},
                      {"updates", &out.updates, Form::address},
                      {"updatesKey", &out.updates_key, Form::text}};
  // Members are judged one by one, so a bad one is skipped while the good ones before and after it
  // still apply.
  for (const auto& [key, value] : json->items()) {
    // The name is copied into the lambda: clang 14 cannot capture a structured binding.
    auto m = std::ranges::find_if(members, [&key = key](const Member& x) { return key == x.name; });
    if (m == std::end(members)) {
      complain("unknown member " + key + " ignored");
      continue;
    }
    if (m->form == Form::text) {
      if (!value.is_string() || value.get<std::string>().empty()) {
        complain(key + " is not a usable text, ignored");
        continue;
      }
    } else if (!value.is_string() || !usable(value.get<std::string>(), m->form == Form::origin)) {
      complain(key + " is not a usable address, ignored");
      continue;
    }
    std::string v = value.get<std::string>();
    *m->slot = v;
  }
  return out;
}

const Addresses& addresses() {
  static const Addresses without_folder = built_in();
  auto folder = paths::data_folder();
  // This result is not remembered for a folder, so a later call that does find one still reads its
  // file.
  if (!folder.ok()) return without_folder;
  // Never destroyed nor shrunk: callers keep references, and a thread may still ask while the
  // process exits.
  static auto* lock = new std::mutex;
  // A map's entries stay where they are when others are added, which keeps the references handed
  // out earlier valid.
  static auto* read_in = new std::map<std::filesystem::path, Addresses>;
  std::lock_guard guard(*lock);
  // The entry is still blank when added. The lock is held until it is filled, so a second thread
  // waits instead of returning blank addresses.
  auto [found, added] = read_in->try_emplace(*folder);
  if (!added) return found->second;
  std::string complaints;
  found->second = read(*folder, complaints);
  // One log record per line: for "a\nb\n" the loop records a, moves to 2, records b, moves to 4
  // and ends.
  for (std::size_t at = 0; at < complaints.size();) {
    auto end = complaints.find('\n', at);
    if (end == std::string::npos) end = complaints.size();
    if (end > at)
      logs::record(logs::Level::warn, "dev-config-ignored", std::string_view(complaints).substr(at, end - at));
    at = end + 1;
  }
  return found->second;
}

}  // namespace quorvel::dev_config
