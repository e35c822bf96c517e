#pragma once
// The research service: one LinkedIn profile read live through Apify for the assistant, its
// details and on request its recent posts and comments, each part an actor run of its own, all
// under way together. Nothing found is stored; what it cost is recorded on the API server.

#include <string>

#include "core/research.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

// Apify's API base that research reaches: this run's (the built-in base, or dev-config.json's in a
// development build) unless a test sets another in-process before any research starts.
std::string& research_apify_base();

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
