#pragma once
// The member's session on disk: session.json in the data folder, holding the bearer token and the
// chosen organisation, readable by its owner only.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::cloud {

struct Saved {
  std::string token;
  std::optional<std::string> org;  // none until the member creates, joins or chooses one
  friend bool operator==(const Saved&, const Saved&) = default;
};

// {"token":…,"org":…} compactly, org always written.
std::string write_saved(const Saved& saved);
// An object with a string token and an optional string-or-null org; none for anything else.
std::optional<Saved> read_saved(std::string_view text);

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // None when there is no usable file; a sentence when it exists but cannot be read.
  virtual quorvel::core::Result<std::optional<Saved>> load() = 0;
  virtual quorvel::core::Result<void> save(const Saved& saved) = 0;
  virtual quorvel::core::Result<void> clear() = 0;
};

class SessionFile final : public SessionStore {
 public:
  // Touches no file.
  explicit SessionFile(const std::filesystem::path& data_folder);

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path partial_path() const;

  quorvel::core::Result<std::optional<Saved>> load() override;
  // Writes session.json.partial (0600), flushes it and renames it over session.json.
  quorvel::core::Result<void> save(const Saved& saved) override;
  // A missing file is no failure.
  quorvel::core::Result<void> clear() override;

 private:
  std::filesystem::path path_;
  // Every save goes through the one partial file; two at once would interleave their bytes.
  std::mutex write_lock_;
};

}  // namespace quorvel::cloud
