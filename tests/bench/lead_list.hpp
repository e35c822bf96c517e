#pragma once
// The lead list of a large organisation as the benchmarks read it: each lead about as full as the
// API server lists it, with a lead tag and a company tag (100,000 of them make 35 MB of JSON).

#include <string>
#include <vector>

#include "core/leads.hpp"

namespace quorvel::bench {

// How the list is made: its ids count up from `first_number`; without company tags, only the lead tag.
struct LeadListShape {
  long first_number = 100'000'000;
  bool company_tags = true;
};

inline std::vector<core::leads::Lead> lead_list(int count, LeadListShape shape = {}) {
  const char* headlines[] = {"Head of Payments at Northwind", "Recruiter, fintech and banking",
                             "Founder · building tools for São Paulo's shops", "Engineering manager"};
  const char* places[] = {"Cairo, Egypt", "London, United Kingdom", "São Paulo, Brazil", "Berlin"};
  std::vector<core::leads::Lead> out;
  out.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    core::leads::Lead l;
    l.id = "lead-" + std::to_string(shape.first_number + i);
    l.owner_id = "user-" + std::to_string(i % 7);
    l.linkedin_url = "https://www.linkedin.com/in/person-" + std::to_string(i);
    l.name = "Person Number" + std::to_string(i);
    l.headline = headlines[i % 4];
    l.location = places[(i / 4) % 4];
    l.created_at = 1'700'000'000'000 + i;
    l.tag_ids = {"tag-" + std::to_string(i % 5)};
    if (shape.company_tags) l.company_tag_ids = {"company-tag-" + std::to_string(i % 3)};
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace quorvel::bench
