#pragma once
// The event log: logs.jsonl in the data folder, one compact JSON object a line.
// record() never fails and does nothing until init() has installed the log.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::logs {

enum class Level { info = 0, warn = 1, error = 2 };

// Prepares the log in the data folder and installs it for the process (once). When its first
// compaction fails the log stays off for the whole run, as written to standard error.
void init(const std::filesystem::path& data_folder);

struct Log;

// The installed log, or nullptr while it is off.
Log* installed();

// Appends one entry to the installed log; context is as a rule an object of named values. A
// warning or an error also goes to standard error as one line, installed log or not.
void record(Level level, std::string_view event, std::string_view message, const nlohmann::ordered_json& context);
void record(Level level, std::string_view event, std::string_view message);
// As record, with the context already written as compact JSON text (what dumping its tree writes),
// for an entry made often: a caller that makes its context only while installed() is non-null makes
// nothing while the log is off.
void record_written(Level level, std::string_view event, std::string_view message, std::string_view context);

// The first n characters (Unicode scalar values) of a text.
std::string cut(std::string_view text, std::size_t n);

// What an export wrote.
struct Exported {
  std::string path;  // the chosen file, any byte that is not UTF-8 shown as U+FFFD
  std::size_t entries = 0;

  static constexpr auto describe() {
    namespace json = quorvel::core::json;
    return json::record<Exported>("The event log saved to a file.",
                                  json::field<&Exported::path>("path", "The file it went to."),
                                  json::field<&Exported::entries>("entries", "How many entries it holds."));
  }
};
QV_JSON(Exported);

// Writes the entries read() gives (none while the log is off) to the chosen file, created or
// truncated; "could not save the log: {}" on failure.
quorvel::core::Result<Exported> export_to(const std::filesystem::path& chosen);

// "Quorvel logs 2026-12-19.jsonl", for the local day given as "%Y-%m-%d" (the caller reads it in the
// computer's zone, which lies above this layer).
std::string export_file_name(std::string_view day);

}  // namespace quorvel::logs
