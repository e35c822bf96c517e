#pragma once
// The skills store: the mirror of the organisation's skills in the data folder's "skills", with a
// scratch folder for unpacking. Its contents and commands come with the agent runner's work.

#include <filesystem>
#include <memory>

namespace quorvel::skills {

class Store {
 public:
  // The folder exists (the start-up sequence made it); the scratch folder is made when first needed.
  Store(std::filesystem::path folder, std::filesystem::path scratch)
      : folder_(std::move(folder)), scratch_(std::move(scratch)) {}

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& scratch() const { return scratch_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path scratch_;
};

}  // namespace quorvel::skills
