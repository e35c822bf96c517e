#pragma once
// The research service: one LinkedIn profile read live through Apify for the assistant, its
// details and on request its recent posts and comments, each part an actor run of its own, all
// under way together. Nothing found is stored; what it cost is recorded on the API server.

#include <string>

#include "core/research.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Research {
 public:
  explicit Research(Shared& shared) : shared_(shared) {}

  // A part that fails is listed in `failed` and the research still answers; the sentence of what
  // refused it before any run started, or of the failed record, otherwise.
  Task<core::research::Researched> research_profile(core::research::ResearchArgs args);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
