#pragma once
// Every domain's command handlers, in one registry, and each domain's registration, which its
// commands/<domain>.cpp defines.

#include <memory>

#include "commands/registry.hpp"

namespace quorvel::commands {

std::shared_ptr<const Registry> all_commands();

// Each domain's registration, in the order all_commands calls them.

// The update commands of the page: checking for a release and installing it.
void register_updates_commands(Registry& registry);
// The browser extension commands of the page: saving its copy and its versions.
void register_extension_commands(Registry& registry);
// The event log's command: the member picks a file and the log is saved into it.
void register_logs_commands(Registry& registry);
// The account commands: signing in and out, the account, its sessions and picture, and the
// organisation this device works in.
void register_account_commands(Registry& registry);
// The commands on an organisation's members and invitations.
void register_members_commands(Registry& registry);
// The window's commands on Claude Desktop's configuration: where things stand, adding, removing, and
// the text to paste by hand.
void register_claude_desktop_commands(Registry& registry);
// The commands of live collaboration: what the page says to the others on an item, and who is present.
void register_presence_commands(Registry& registry);
// The commands of the move to the cloud: `backup` reports it, `back_up` starts it.
void register_move_commands(Registry& registry);
// The commands on the member's knowledge: uploaded files, saved links, own folders, the
// instructions and the view that gathers them.
void register_knowledge_commands(Registry& registry);
// The commands on the organisation's and the member's settings, launch at login and the
// organisation's secrets.
void register_settings_commands(Registry& registry);
// The commands on the organisation's activity tags and its lead and company tags.
void register_tags_commands(Registry& registry);
// The commands on the organisation's lead list.
void register_leads_commands(Registry& registry);
// The commands on the companies the organisation follows, their leads, and the tags of one lead or
// one company.
void register_companies_commands(Registry& registry);
// The commands of the review: its shelves, the actions on one activity, engagements by hand, the
// schedules, the feed and a lead's notes.
void register_review_commands(Registry& registry);
// The commands on the organisation's skills.
void register_skills_commands(Registry& registry);
// The window's commands on the AI engine: whether Claude Code is installed and signed in, and
// opening its guides.
void register_agent_commands(Registry& registry);
// The commands on chats with the agent: the list, a new chat, one chat whole or its changes, a
// message's image, and the "@" search for what a message can reference.
void register_chats_commands(Registry& registry);
// The commands on a chat's messages: sending one, deleting a chat, and opening a file a message
// carried.
void register_messages_commands(Registry& registry);
// The commands on monitor runs: starting one at once, ending one, and the run screens' reads.
void register_runs_commands(Registry& registry);
// The commands on a lead's activities and profile.
void register_profiles_commands(Registry& registry);
// The commands on the proposals Claude writes: the list beside their activities, one proposal, an
// activity's, the cancel and the retry, and a proposal's transcript.
void register_proposals_commands(Registry& registry);
// The commands on the organisation's strategy and the member's own: each document as published, its
// draft, publishing it, its versions; another member's strategy; the brief and the text check.
void register_strategy_commands(Registry& registry);
// The commands on lead stages, the stage rule, marks and connection readings.
void register_stages_commands(Registry& registry);
// The commands of the reports: costs, coverage, analytics and usage computed in the application,
// and the content insights, channel totals and publication figures read live.
void register_analytics_commands(Registry& registry);
// The command of the home dashboard's status.
void register_status_commands(Registry& registry);
// The commands on links opened from the window, visit counts and the member's LinkedIn plan.
void register_visits_commands(Registry& registry);
// The commands of the Ideas board: ideas, their groups and their comments.
void register_ideas_commands(Registry& registry);
// The commands on the organisation's content tags, which mark ideas, refs, assets and publications.
void register_content_tags_commands(Registry& registry);
// The commands of the organisation's media library.
void register_assets_commands(Registry& registry);
// The commands on the org's refs: listing, saving, reading, changing and removing them.
void register_refs_commands(Registry& registry);
// The command of the pull-request reading order: where this desktop's build stands.
void register_reading_order_commands(Registry& registry);
// The commands of issues: the list and one issue, adding, changing and removing one, its comment
// threads, and the organisation's issue labels.
void register_issues_commands(Registry& registry);
// The commands of projects: the list by status, one project, adding, changing and removing one.
void register_projects_commands(Registry& registry);
// The commands on the org's GitHub repositories, their layers, a file at a commit and the GitHub
// token.
void register_github_commands(Registry& registry);
// The commands on the annotations of pull requests and their replies.
void register_annotations_commands(Registry& registry);
// The commands on pull requests, their links to issues, their diffs, changed files and viewed marks.
void register_pulls_commands(Registry& registry);
// The commands on the organisation's publications: listing, reading, drafting, changing, media,
// scheduling and the check against the platforms.
void register_publications_commands(Registry& registry);
// The commands on the publishing service's keys and the social accounts they reach.
void register_zezarir_commands(Registry& registry);
// The commands on the organisation's publishing channels and their owners.
void register_channels_commands(Registry& registry);

}  // namespace quorvel::commands
