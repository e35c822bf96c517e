#pragma once
// The import of this computer's local data on the API server: one import receives the rows table by
// table, says how far each table got and which rows it lacks, takes the local settings, and is closed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "move/move.hpp"
#include "transport/cloud.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::imports {

struct Progress {
  TableKind name = TableKind::leads;
  std::string last;
  std::int64_t sent = 0;
};

struct Import {
  std::string id;
  std::vector<Progress> tables;
};

struct Landing {
  std::uint64_t merged = 0;
  std::vector<Skipped> skipped;
};

// Each answer reads as an object holding its members, or the array of their values in order;
// anything else is none.
std::optional<Import> read_import(const nlohmann::ordered_json& value);
std::optional<Landing> read_landing(const nlohmann::ordered_json& value);
std::optional<std::vector<std::string>> read_missing(const nlohmann::ordered_json& value);

nlohmann::ordered_json settings_body(const LocalSettings& settings);

// Every failure is the sentence for the member; a signed-out answer forgets the session first.
Task<Import> start_import(const cloud::Scope& scope, const std::string& device);
// The rows of one table, with the longer time limit of the move.
Task<Landing> send_rows(const cloud::Scope& scope, const std::string& import, TableKind table, const std::string& last,
                        nlohmann::ordered_json rows);
Task<void> send_settings(const cloud::Scope& scope, const std::string& import, const LocalSettings& settings);
Task<std::vector<std::string>> check_rows(const cloud::Scope& scope, const std::string& import, TableKind table,
                                          const std::vector<std::string>& ids);
Task<void> finish_import(const cloud::Scope& scope, const std::string& import);

}  // namespace quorvel::imports
