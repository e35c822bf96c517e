#pragma once
// The page's 293 commands as data: each command's exact name, the subsystem whose handler serves it,
// its payload keys in order with their kinds, and whether it answers at once or runs as a task.
//
// A key is written "name" (a required text) or "name:kind", kinds being text? (text or null), u32,
// u32? (whole number or null), u64, bool, texts (list of texts), record, record? (record or null);
// a file command's keys are "raw:" followed by the request headers it reads. The checks at the end
// run when the program is built.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel::commands {

enum class Run : std::uint8_t {
  at_once,  // answered on the calling thread; reads only what is in memory
  task,     // moved into a task of its own on the shared runtime
};

enum class Kind : std::uint8_t {
  text,            // a JSON string, required
  text_or_null,    // a JSON string; missing or null means not given
  whole,           // an integer from 0 to 4294967295, required
  whole_or_null,   // the same, or missing or null
  large,           // an integer from 0 to 18446744073709551615, required
  boolean,         // a JSON boolean, required
  texts,           // an array of strings, required
  record,          // an object or string in the form of the handler's own type, required
  record_or_null,  // the same, or missing or null
  raw_body,        // the call's raw bytes with request headers
};

constexpr bool may_be_missing(Kind k) {
  return k == Kind::text_or_null || k == Kind::whole_or_null || k == Kind::record_or_null;
}

struct Command {
  std::string_view name;
  int subsystem;
  std::string_view keys;
  Run run;
};

struct Key {
  std::string_view name;
  Kind kind = Kind::text;
};

// The keys of one command, read from its declaration.
class Keys {
 public:
  static constexpr std::size_t max = 8;

  constexpr explicit Keys(std::string_view declared) {
    std::size_t at = 0;
    while (at < declared.size()) {
      while (at < declared.size() && declared[at] == ' ') ++at;
      if (at == declared.size()) break;
      std::size_t end = declared.find(' ', at);
      if (end == std::string_view::npos) end = declared.size();
      std::string_view word = declared.substr(at, end - at);
      at = end;
      if (count_ == max) {
        valid_ = false;
        break;
      }
      Key key;
      if (word.starts_with("raw:")) {
        key = {"", Kind::raw_body};
        headers_ = word.substr(4);
      } else if (auto colon = word.find(':'); colon == std::string_view::npos) {
        key = {word, Kind::text};
      } else {
        key.name = word.substr(0, colon);
        std::string_view kind = word.substr(colon + 1);
        if (kind == "text") key.kind = Kind::text;
        else if (kind == "text?") key.kind = Kind::text_or_null;
        else if (kind == "u32") key.kind = Kind::whole;
        else if (kind == "u32?") key.kind = Kind::whole_or_null;
        else if (kind == "u64") key.kind = Kind::large;
        else if (kind == "bool") key.kind = Kind::boolean;
        else if (kind == "texts") key.kind = Kind::texts;
        else if (kind == "record") key.kind = Kind::record;
        else if (kind == "record?") key.kind = Kind::record_or_null;
        else valid_ = false;
        if (key.name.empty()) valid_ = false;
      }
      keys_[count_++] = key;
    }
    // A file command has its body and nothing else.
    for (std::size_t i = 0; i < count_; ++i)
      if (keys_[i].kind == Kind::raw_body && count_ != 1) valid_ = false;
  }

  constexpr std::size_t size() const { return count_; }
  constexpr const Key& operator[](std::size_t i) const { return keys_[i]; }
  constexpr bool valid() const { return valid_; }
  constexpr bool raw() const { return count_ == 1 && keys_[0].kind == Kind::raw_body; }
  // The request headers of a file command, separated by ",".
  constexpr std::string_view headers() const { return headers_; }

 private:
  std::array<Key, max> keys_{};
  std::size_t count_ = 0;
  bool valid_ = true;
  std::string_view headers_;
};

inline constexpr Command table[] = {
    // 1. Process entry and application shell (5)
    {"check_for_update", 1, "", Run::task},
    {"download_extension", 1, "", Run::task},
    {"export_logs", 1, "", Run::task},
    {"extension_versions", 1, "", Run::task},
    {"install_update", 1, "", Run::task},
    // 3. Server API client, session and change stream (21)
    {"accept_invitation", 3, "code password", Run::task},
    {"account", 3, "", Run::task},
    {"change_password", 3, "current password", Run::task},
    {"create_org", 3, "name", Run::task},
    {"end_session", 3, "id", Run::task},
    {"invite", 3, "org email role:record", Run::task},
    {"join_org", 3, "code", Run::task},
    {"look_up_invitation", 3, "code", Run::task},
    {"org_invitations", 3, "org", Run::task},
    {"org_members", 3, "org", Run::task},
    {"pick_picture", 3, "", Run::task},
    {"presences", 3, "", Run::at_once},
    {"remove_member", 3, "org user", Run::task},
    {"revoke_invitation", 3, "org id", Run::task},
    {"say", 3, "said:record", Run::at_once},
    {"sessions", 3, "", Run::task},
    {"set_member_role", 3, "org user role:record", Run::task},
    {"sign_in", 3, "email password", Run::task},
    {"sign_out", 3, "", Run::task},
    {"switch_org", 3, "org", Run::task},
    {"update_account", 3, "change:record", Run::task},
    // 4. MCP server core, chat and page tools (4)
    {"add_to_claude_desktop", 4, "", Run::task},
    {"claude_desktop", 4, "", Run::task},
    {"mcp_connection", 4, "", Run::task},
    {"remove_from_claude_desktop", 4, "", Run::task},
    // 5. Agent runner and skills (12)
    {"add_skill_bytes", 5, "raw:x-name,x-mime", Run::task},
    {"claude_code", 5, "", Run::task},
    {"edit_skill", 5, "name text", Run::task},
    {"enable_skill", 5, "name enabled:bool", Run::task},
    {"import_skill", 5, "address", Run::task},
    {"open_guide", 5, "guide:record", Run::task},
    {"pick_skill", 5, "", Run::task},
    {"read_skill_file", 5, "name path", Run::task},
    {"remove_skill", 5, "name", Run::task},
    {"skill", 5, "name", Run::task},
    {"skills", 5, "", Run::task},
    {"write_skill", 5, "text", Run::task},
    // 6. Chat with the agent (9)
    {"chat", 6, "id", Run::task},
    {"chat_changes", 6, "id since:record", Run::task},
    {"chats", 6, "", Run::task},
    {"delete_chat", 6, "id", Run::task},
    {"message_image", 6, "id", Run::task},
    {"open_message_file", 6, "chatId fileId", Run::task},
    {"search_references", 6, "query kind:record from:text?", Run::task},
    {"send_message", 6, "chatId text proposalId:text? attachments:record images:record files:record", Run::task},
    {"start_chat", 6, "", Run::task},
    // 7. Leads, companies and tags (34)
    {"add_leads", 7, "text", Run::task},
    {"add_subject_tag", 7, "subject:record name description", Run::task},
    {"add_tag", 7, "name description", Run::task},
    {"archive_leads", 7, "ids:texts", Run::task},
    {"archived_leads", 7, "search:text? from:text?", Run::task},
    {"assign_company", 7, "id assigneeId:text?", Run::task},
    {"assign_leads", 7, "ids:texts owner", Run::task},
    {"companies", 7, "filter:record from:text?", Run::task},
    {"company", 7, "id", Run::task},
    {"company_item", 7, "id", Run::task},
    {"company_leads", 7, "id from:text?", Run::task},
    {"count_leads", 7, "query:record", Run::task},
    {"follow_company", 7, "company:record", Run::task},
    {"lead_activities", 7, "id from:text?", Run::task},
    {"lead_companies", 7, "id", Run::task},
    {"lead_profile", 7, "id", Run::task},
    {"leads", 7, "", Run::task},
    {"link_leads", 7, "id leads:texts", Run::task},
    {"list_leads", 7, "query:record", Run::task},
    {"look_up_company", 7, "id", Run::task},
    {"remove_company", 7, "id", Run::task},
    {"remove_lead", 7, "id", Run::task},
    {"remove_leads", 7, "ids:texts", Run::task},
    {"remove_subject_tag", 7, "subject:record id", Run::task},
    {"remove_tag", 7, "id", Run::task},
    {"set_priority_tags", 7, "ids:texts", Run::task},
    {"subject_tags", 7, "subject:record", Run::task},
    {"tag_company", 7, "id tagIds:texts", Run::task},
    {"tag_lead", 7, "id tagIds:texts", Run::task},
    {"tags", 7, "", Run::task},
    {"unarchive_leads", 7, "ids:texts", Run::task},
    {"unlink_leads", 7, "id leads:texts", Run::task},
    {"update_subject_tag", 7, "subject:record id name description", Run::task},
    {"update_tag", 7, "id name description", Run::task},
    // 8. Monitor runs and scraping (5)
    {"end_run", 8, "runId", Run::task},
    {"run_checks", 8, "runId from:text?", Run::task},
    {"run_details", 8, "runId", Run::task},
    {"run_now", 8, "", Run::task},
    {"runs", 8, "from:text?", Run::task},
    // 9. Proposal writing (6)
    {"activity_proposal", 9, "activityId", Run::task},
    {"cancel_proposals", 9, "proposals:record", Run::task},
    {"proposal", 9, "id", Run::task},
    {"proposal_transcript", 9, "id", Run::task},
    {"proposals", 9, "status:record from:text?", Run::task},
    {"retry_proposal", 9, "id", Run::task},
    // 10. Review queue and engagement (22)
    {"add_note", 10, "leadId text", Run::task},
    {"archive_activity", 10, "activityId", Run::task},
    {"archived", 10, "from:text?", Run::task},
    {"cancel_schedule", 10, "id", Run::task},
    {"count_feed", 10, "kind:record leadIds:texts", Run::task},
    {"delete_activity", 10, "activityId", Run::task},
    {"delete_engagement", 10, "id", Run::task},
    {"feed", 10, "query:record", Run::task},
    {"lead_notes", 10, "leadId", Run::task},
    {"list_engagements", 10, "activityId", Run::task},
    {"record_engagement", 10, "activityId made:record", Run::task},
    {"remove_note", 10, "id", Run::task},
    {"retry_schedule", 10, "id", Run::task},
    {"review", 10, "importance:record from:text?", Run::task},
    {"schedule_engagement", 10, "activityId engage:record now:bool", Run::task},
    {"schedules", 10, "statuses:record from:text?", Run::task},
    {"settle_activity", 10, "activityId", Run::task},
    {"snooze_activity", 10, "activityId", Run::task},
    {"snoozed", 10, "from:text?", Run::task},
    {"unarchive_activity", 10, "activityId", Run::task},
    {"update_note", 10, "id text", Run::task},
    {"wake_activity", 10, "activityId", Run::task},
    // 16. Strategy documents (17)
    {"brief", 16, "task:record", Run::task},
    {"check_text", 16, "text task:record", Run::task},
    {"delete_own_strategy_version", 16, "id", Run::task},
    {"delete_strategy_version", 16, "id", Run::task},
    {"discard_own_strategy_draft", 16, "", Run::task},
    {"discard_strategy_draft", 16, "", Run::task},
    {"member_strategy", 16, "memberId", Run::task},
    {"own_strategy", 16, "", Run::task},
    {"own_strategy_draft", 16, "", Run::task},
    {"own_strategy_versions", 16, "from:text?", Run::task},
    {"save_own_strategy", 16, "strategy:record", Run::task},
    {"save_own_strategy_draft", 16, "strategy:record", Run::task},
    {"save_strategy", 16, "strategy:record", Run::task},
    {"save_strategy_draft", 16, "strategy:record", Run::task},
    {"strategy", 16, "", Run::task},
    {"strategy_draft", 16, "", Run::task},
    {"strategy_versions", 16, "from:text?", Run::task},
    // 19. Ideas and refs (27)
    {"add_content_tag", 19, "name", Run::task},
    {"add_file_ref", 19, "raw:x-name,x-mime", Run::task},
    {"add_idea", 19, "idea:record", Run::task},
    {"add_idea_group", 19, "name", Run::task},
    {"add_refs", 19, "refs:record", Run::task},
    {"comment_on_idea", 19, "id body replyTo:text?", Run::task},
    {"content_tags", 19, "", Run::task},
    {"edit_idea_comment", 19, "id body", Run::task},
    {"idea", 19, "id", Run::task},
    {"idea_comments", 19, "id from:text?", Run::task},
    {"idea_groups", 19, "", Run::task},
    {"ideas", 19, "filter:record from:text?", Run::task},
    {"move_idea", 19, "id groupId index:u32", Run::task},
    {"order_idea_groups", 19, "ids:texts", Run::task},
    {"read_ref", 19, "id from:u64", Run::task},
    {"refs", 19, "filter:record from:text?", Run::task},
    {"remove_content_tag", 19, "id", Run::task},
    {"remove_idea", 19, "id", Run::task},
    {"remove_idea_comment", 19, "id", Run::task},
    {"remove_idea_group", 19, "id", Run::task},
    {"remove_ref", 19, "id", Run::task},
    {"rename_content_tag", 19, "id name", Run::task},
    {"rename_idea_group", 19, "id name", Run::task},
    {"set_ref_note", 19, "id note:text?", Run::task},
    {"tag_ref", 19, "id tagIds:texts", Run::task},
    {"update_idea", 19, "id change:record", Run::task},
    {"update_ref", 19, "id change:record", Run::task},
    // 20. Asset library (13)
    {"add_asset_bytes", 20, "raw:x-name,x-mime,x-purpose", Run::task},
    {"add_asset_url", 20, "url purpose:record", Run::task},
    {"add_chosen_file", 20, "token purpose:record", Run::task},
    {"asset", 20, "id", Run::task},
    {"asset_link", 20, "id", Run::task},
    {"assets", 20, "filter:record from:text?", Run::task},
    {"cancel_upload", 20, "id", Run::at_once},
    {"choose_files", 20, "media:bool", Run::task},
    {"download_asset", 20, "id", Run::task},
    {"pick_assets", 20, "purpose:record media:bool", Run::task},
    {"remove_asset", 20, "id", Run::task},
    {"update_asset", 20, "id change:record", Run::task},
    {"upload_asset_bytes", 20, "raw:x-upload,x-name,x-mime,x-purpose", Run::task},
    // 23. Publications and publishing service (22)
    {"add_publication_medium", 23, "id assetId", Run::task},
    {"add_zezarir_key", 23, "name key", Run::task},
    {"channels", 23, "", Run::task},
    {"check_publication", 23, "asked:record", Run::task},
    {"delete_publication", 23, "id", Run::task},
    {"delete_zezarir_key", 23, "id", Run::task},
    {"draft_publication", 23, "draft:record", Run::task},
    {"publication", 23, "id", Run::task},
    {"publications", 23, "status:record span:record? from:text?", Run::task},
    {"publish_now", 23, "id", Run::task},
    {"zezarir_accounts", 23, "filter:record", Run::task},
    {"zezarir_connections", 23, "", Run::task},
    {"zezarir_keys", 23, "", Run::task},
    {"remove_publication_medium", 23, "id mediaId", Run::task},
    {"schedule_publication", 23, "id at:record", Run::task},
    {"set_channel_owner", 23, "channel owner:record", Run::task},
    {"set_zezarir_account_owner", 23, "id owner:record", Run::task},
    {"set_zezarir_platform", 23, "platformId", Run::task},
    {"sync_zezarir_key", 23, "id", Run::task},
    {"unschedule_publication", 23, "id", Run::task},
    {"update_publication", 23, "id change:record", Run::task},
    {"update_zezarir_key", 23, "id change:record", Run::task},
    // 25. Stages and visits (13)
    {"clear_lead_marks", 25, "leadIds:texts mark:record", Run::task},
    {"count_member_visits", 25, "memberId", Run::task},
    {"count_visits", 25, "", Run::task},
    {"list_leads_to_connect", 25, "cursor:text?", Run::task},
    {"open_link", 25, "url", Run::task},
    {"open_linkedin", 25, "url", Run::task},
    {"preview_stage_rule", 25, "stageRule:record", Run::task},
    {"read_lead_stage", 25, "leadId", Run::task},
    {"read_stage_rule", 25, "", Run::task},
    {"record_connections", 25, "readings:record", Run::task},
    {"set_lead_marks", 25, "leadIds:texts mark:record", Run::task},
    {"set_linkedin_plan", 25, "plan:record", Run::task},
    {"set_stage_rule", 25, "stageRule:record", Run::task},
    // 28. Issues and projects (18)
    {"add_issue", 28, "issue:record", Run::task},
    {"add_issue_label", 28, "name", Run::task},
    {"add_project", 28, "project:record", Run::task},
    {"comment_on_issue", 28, "key body replyTo:text?", Run::task},
    {"edit_issue_comment", 28, "id body", Run::task},
    {"issue", 28, "key", Run::task},
    {"issue_comments", 28, "key from:text?", Run::task},
    {"issue_labels", 28, "", Run::task},
    {"issues", 28, "filter:record from:text?", Run::task},
    {"project", 28, "id", Run::task},
    {"projects", 28, "statuses:record from:text?", Run::task},
    {"remove_issue", 28, "key", Run::task},
    {"remove_issue_comment", 28, "id", Run::task},
    {"remove_issue_label", 28, "id", Run::task},
    {"remove_project", 28, "id", Run::task},
    {"rename_issue_label", 28, "id name", Run::task},
    {"update_issue", 28, "key change:record", Run::task},
    {"update_project", 28, "id change:record", Run::task},
    // 30. Code review: pull requests, annotations and GitHub (27)
    {"add_repository", 30, "repository description context:text?", Run::task},
    {"annotate", 30, "repositoryId number:u32 annotation:record", Run::task},
    {"annotations", 30, "repositoryId number:u32", Run::task},
    {"diff", 30, "id", Run::task},
    {"diff_files", 30, "id", Run::task},
    {"diff_views", 30, "id", Run::task},
    {"edit_annotation", 30, "id body:text?", Run::task},
    {"edit_annotation_reply", 30, "id body", Run::task},
    {"issue_pulls", 30, "key", Run::task},
    {"link_pull", 30, "key pull:record", Run::task},
    {"mark_diff_views", 30, "id paths:texts viewed:bool", Run::task},
    {"pull_diffs", 30, "repositoryId number:u32", Run::task},
    {"pull_files", 30, "repositoryId number:u32", Run::task},
    {"remove_annotation", 30, "id", Run::task},
    {"remove_annotation_reply", 30, "id", Run::task},
    {"remove_repository", 30, "repository", Run::task},
    {"reply_to_annotation", 30, "id body", Run::task},
    {"repositories", 30, "", Run::task},
    {"repository_content", 30, "repositoryId path commit", Run::task},
    {"repository_layers", 30, "repository", Run::task},
    {"resolve_annotation", 30, "id resolved:bool", Run::task},
    {"search_pulls", 30, "filter:record cursor:text?", Run::task},
    {"set_github_token", 30, "token", Run::task},
    {"set_repository_layers", 30, "repository layers:record", Run::task},
    {"start_diff", 30, "repositoryId number:u32", Run::task},
    {"unlink_pull", 30, "key repositoryId number:u32", Run::task},
    {"update_repository", 30, "repository description context:text?", Run::task},
    // 33. Pull-request reading order (1)
    {"diff_progress", 33, "", Run::at_once},
    // 34. Analytics and status (8)
    {"analytics", 34, "days:u32", Run::task},
    {"channel_stats", 34, "channel", Run::task},
    {"content_insights", 34, "span:record", Run::task},
    {"costs", 34, "", Run::task},
    {"coverage", 34, "days:u32", Run::task},
    {"publication_metrics", 34, "id", Run::task},
    {"status", 34, "", Run::task},
    {"usage", 34, "days:u32", Run::task},
    // 35. Settings and knowledge folder (27)
    {"add_link", 35, "url", Run::task},
    {"choose_knowledge_files", 35, "", Run::task},
    {"choose_knowledge_folder", 35, "", Run::task},
    {"importance_levels", 35, "", Run::task},
    {"knowledge", 35, "", Run::task},
    {"refresh_link", 35, "id", Run::task},
    {"remove_knowledge_file", 35, "name", Run::task},
    {"remove_knowledge_folder", 35, "path", Run::task},
    {"remove_link", 35, "id", Run::task},
    {"set_advanced", 35, "enabled:bool", Run::task},
    {"set_apify_token", 35, "token", Run::task},
    {"set_auto_react", 35, "enabled:bool", Run::task},
    {"set_auto_repost", 35, "enabled:bool", Run::task},
    {"set_auto_run", 35, "enabled:bool", Run::task},
    {"set_collect_comments", 35, "enabled:bool", Run::task},
    {"set_daily_limit", 35, "limit:u32?", Run::task},
    {"set_default_owner", 35, "owner:text?", Run::task},
    {"set_effort", 35, "effort:record", Run::task},
    {"set_importance_levels", 35, "levels:record", Run::task},
    {"set_instructions", 35, "text", Run::task},
    {"set_launch_at_login", 35, "enabled:bool", Run::task},
    {"set_mock_zezarir", 35, "enabled:bool", Run::task},
    {"set_model", 35, "model:record", Run::task},
    {"set_posts_per_lead", 35, "posts:u32", Run::task},
    {"set_zezarir_key", 35, "key", Run::task},
    {"set_run_budget", 35, "cents:u32", Run::task},
    {"set_scheduling", 35, "enabled:bool", Run::task},
    // 36. Backup and move to the cloud (2)
    {"back_up", 36, "", Run::task},
    {"backup", 36, "", Run::at_once},
};

inline constexpr std::size_t command_count = std::size(table);
inline constexpr std::size_t no_command = static_cast<std::size_t>(-1);

// Exact matching, by length first; no allocation, no trimming, no alias.
constexpr std::size_t find(std::string_view name) {
  for (std::size_t i = 0; i < command_count; ++i) {
    if (table[i].name.size() == name.size() && table[i].name == name) return i;
  }
  return no_command;
}

namespace checks {

constexpr bool names_are_unique() {
  for (std::size_t i = 0; i < command_count; ++i)
    for (std::size_t j = i + 1; j < command_count; ++j)
      if (table[i].name == table[j].name) return false;
  return true;
}

constexpr bool names_are_snake_case_of_3_to_27_bytes() {
  for (const auto& c : table) {
    if (c.name.size() < 3 || c.name.size() > 27) return false;
    for (char ch : c.name)
      if (!((ch >= 'a' && ch <= 'z') || ch == '_')) return false;
  }
  return true;
}

constexpr bool keys_are_well_formed() {
  for (const auto& c : table)
    if (!Keys(c.keys).valid()) return false;
  return true;
}

constexpr std::size_t count_if_at_once() {
  std::size_t n = 0;
  for (const auto& c : table) n += c.run == Run::at_once;
  return n;
}

constexpr std::size_t count_if_raw() {
  std::size_t n = 0;
  for (const auto& c : table) n += Keys(c.keys).raw();
  return n;
}

}  // namespace checks

static_assert(command_count == 293, "the page has exactly 293 commands");
static_assert(checks::names_are_unique(), "two commands share a name");
static_assert(checks::names_are_snake_case_of_3_to_27_bytes(), "a command name is out of form");
static_assert(checks::keys_are_well_formed(), "a command's keys do not read");
static_assert(checks::count_if_at_once() == 5, "five commands answer at once");
static_assert(checks::count_if_raw() == 4, "four commands take a file as their body");

}  // namespace quorvel::commands
