#pragma once
// The built-in addresses of outside services. A development build also reads dev-config.json from the
// data folder, whose optional members (api, apify, github, updates) each replace one address, so that
// tests can point the real executable at local fakes. A release build never reads it.

#include <filesystem>
#include <string>

namespace quorvel::dev_config {

struct Addresses {
  std::string api;      // the API server's origin, no path
  std::string apify;    // Apify's API base
  std::string github;   // GitHub's web origin for archive downloads
  std::string updates;  // the release description's address
  // The key update signatures are checked with (Base64 of a minisign public-key file), so that tests
  // can sign releases with a key made at test time; "updatesKey" in dev-config.json.
  std::string updates_key;
};

// The addresses built into this build.
Addresses built_in();

// The built-in addresses with those of data_folder/dev-config.json laid over them (development builds
// only). An unreadable file, an unknown member or an unusable value is reported in complaints, one
// line each, and ignored.
Addresses read(const std::filesystem::path& data_folder, std::string& complaints);

// The addresses of this run, read once from its data folder (once from each, for tests that give the
// process a HOME of their own one after another); complaints go to standard error.
const Addresses& addresses();

}  // namespace quorvel::dev_config
