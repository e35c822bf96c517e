#pragma once
// The sample organisation's lists as its server answers them: each query's filter, order and paging
// applied to the records the sample holds, so that every list of the window shows what its filter
// asks and no more.

#include <map>
#include <string>
#include <vector>

#include "core/ideas.hpp"
#include "core/issues/issue.hpp"
#include "core/issues/project.hpp"
#include "core/publications.hpp"
#include "core/review.hpp"
#include "support/fake_api.hpp"

namespace quorvel::testing::sample {

using Query = std::map<std::string, std::string>;

// `me` is the user id of the member signed in, whom the assignee "me" names.
Reply issue_page(std::vector<core::issues::issue::Issue> held, const Query& query, const std::string& me);
Reply publication_page(std::vector<core::publications::Listed> held, const Query& query);
// The cards held are all on the shelf "waiting": none is snoozed or settled.
Reply card_page(const std::vector<core::review::ActivityCard>& held, const Query& query);
// The held cards' activities, newest first, and how many of each importance the feed's filter keeps.
Reply feed_page(const std::vector<core::review::ActivityCard>& held, const Query& query);
Reply feed_counts(const std::vector<core::review::ActivityCard>& held, const Query& query);
// The held cards' proposals of one status, with their activities.
Reply proposal_page(const std::vector<core::review::ActivityCard>& held, const Query& query);
// The held cards of the activities a body {"ids": […]} names, in its order.
Reply cards_of(const std::vector<core::review::ActivityCard>& held, const std::string& body);
Reply idea_page(std::vector<core::ideas::Idea> held, const Query& query);
Reply project_page(std::vector<core::issues::project::Project> held, const Query& query);
// The held cards' activities of one lead, the latest first.
Reply lead_activity_page(const std::vector<core::review::ActivityCard>& held, const std::string& lead_id, const Query& query);

}  // namespace quorvel::testing::sample
