/*
 * Registers the `research_profile` tool, tying its name and description to the method of
 * state::Research that does the work, with ResearchArgs as its arguments.
 */
#include "mcp/main_tools.hpp"

#include "app_state.hpp"
#include "core/research.hpp"
#include "state/research.hpp"

namespace quorvel::mcp {

// The assistant decides from this text when to call and what to ask for, so the prices, defaults
// and `failed` list it names have to be kept in step with the research service.
std::vector<Route> research_tools() {
  return {
      tool("research_profile",
           "Researches a LinkedIn profile, a lead or anyone, live through Apify: its details (headline, about, "
           "experience, education, skills…), and, only when you give how many, its recent posts and its recent "
           "comments on other people's posts, each post with its counts and each comment with the post it is on. "
           "Left out, posts and comments are not fetched. Takes a minute or two. Billed to the user's Apify account "
           "(about $0.05 for the details, 10 posts and 10 comments), so only when the user asks to research or look "
           "someone up, and only for what they need. Nothing is saved: say what you found, and save what matters "
           "with the other tools (add_leads, add_lead_note). A part that failed is listed in `failed`, beside the "
           "others.",
           call<&state::Research::research_profile, whole<core::research::ResearchArgs>>),
  };
}

}  // namespace quorvel::mcp
