import { readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { TOOL_SENTENCES, toolSentence } from "./tools";

// Every tool the MCP routers serve, in the order the chat's table is kept.
const LISTED = [
  "get_status", "list_leads", "count_leads", "get_lead_profile", "add_leads", "remove_lead", "get_activity",
  "get_activity_item", "list_lead_activities", "list_runs", "get_run", "list_run_checks", "run_now",
  "set_apify_token", "set_launch_at_login", "get_usage", "get_coverage", "get_costs", "set_collect_comments",
  "set_run_budget", "set_posts_per_lead", "set_priority_tags", "list_proposals", "get_proposal",
  "get_activity_proposal", "set_model", "set_effort", "retry_proposal", "cancel_proposals",
  "revise_proposal", "suggest_proposal", "review", "settle_activity", "set_activity_importance",
  "set_activity_tags", "research_profile", "schedule_engagement", "list_schedules", "retry_schedule",
  "cancel_schedule", "schedule_activities", "settle_activities", "snooze_activities", "archive_activities",
  "cancel_schedules", "retry_schedules", "record_engagement", "list_engagements", "delete_engagement",
  "find_lead", "remove_leads", "check_for_update", "install_update", "get_logs", "set_zezarir_key",
  "list_zezarir_connections", "set_zezarir_platform", "get_knowledge", "set_instructions",
  "add_knowledge_folder", "remove_knowledge_folder", "add_knowledge_file", "remove_knowledge_file",
  "add_link", "refresh_link", "remove_link", "check_extension", "download_chrome_extension",
  "get_lead_notes", "add_lead_note", "update_lead_note", "remove_lead_note", "read_page", "read_page_text",
  "list_page_links", "grep_page", "read_page_html", "list_channels", "get_channel_stats", "list_ideas",
  "get_idea", "add_idea", "update_idea", "edit_idea", "move_idea", "remove_idea", "list_idea_groups",
  "add_idea_group", "rename_idea_group", "reorder_idea_groups", "remove_idea_group", "list_content_tags",
  "add_content_tag", "rename_content_tag", "remove_content_tag", "list_refs", "get_ref", "read_ref",
  "add_refs", "update_ref", "set_ref_note", "tag_ref", "remove_ref", "list_assets", "get_asset",
  "view_asset", "add_asset", "update_asset", "download_asset", "get_asset_link", "remove_asset",
  "list_publications", "get_publication", "draft_publication", "update_publication", "edit_publication",
  "add_publication_medium", "remove_publication_medium", "check_publication", "schedule_publication",
  "publish_now", "unschedule_publication", "delete_publication", "get_publication_metrics",
  "get_content_insights", "get_org_strategy", "get_org_strategy_draft", "update_org_strategy_draft",
  "set_org_strategy_item", "remove_org_strategy_item", "discard_org_strategy_draft", "publish_org_strategy",
  "get_org_strategy_versions", "delete_org_strategy_version", "get_member_strategy",
  "get_member_strategy_draft", "update_member_strategy_draft", "set_member_strategy_item",
  "remove_member_strategy_item", "discard_member_strategy_draft", "publish_member_strategy",
  "get_member_strategy_versions", "delete_member_strategy_version", "get_account", "list_org_members",
  "update_account", "set_picture", "set_default_owner", "set_advanced", "set_auto_run", "end_run",
  "get_analytics", "archive_leads", "unarchive_leads", "list_archived_leads", "assign_leads",
  "block_profiles", "unblock_profile", "list_blocklist", "count_activity", "count_to_review",
  "get_importance_levels", "set_importance_levels", "list_tags", "add_tag", "update_tag", "remove_tag",
  "view_activity_media", "get_proposal_transcript", "snooze_activity", "wake_activity", "list_snoozed",
  "archive_activity", "unarchive_activity", "list_archived", "delete_activity", "activities_for_comments",
  "complete_replies", "record_response", "list_responses", "record_by_hand_on_activity",
  "record_profile_views", "list_profile_views", "profile_viewers", "record_visits", "count_visits",
  "count_member_visits", "set_linkedin_plan", "get_lead_stage", "record_connections", "set_lead_marks",
  "clear_lead_marks", "list_leads_to_connect", "get_stage_rule", "preview_stage_rule", "set_stage_rule",
  "set_scheduling", "set_auto_react", "set_auto_repost", "set_daily_limit", "set_mock_zezarir",
  "set_channel_owner", "list_idea_comments", "comment_on_idea", "update_idea_comment", "remove_idea_comment",
  "list_issues", "get_issue", "add_issue", "update_issue", "edit_issue", "remove_issue", "list_issue_labels",
  "add_issue_label", "rename_issue_label", "remove_issue_label", "list_issue_comments", "comment_on_issue",
  "update_issue_comment", "remove_issue_comment", "list_projects", "get_project", "add_project",
  "update_project", "edit_project", "remove_project", "list_companies", "get_company", "find_company",
  "follow_company", "look_up_company", "get_company_item", "assign_company", "remove_company",
  "list_company_leads", "link_leads_to_company", "unlink_leads_from_company", "list_lead_companies",
  "list_subject_tags", "add_subject_tag", "update_subject_tag", "remove_subject_tag", "tag_leads",
  "tag_companies", "list_zezarir_keys", "add_zezarir_key", "update_zezarir_key", "remove_zezarir_key",
  "sync_zezarir_key", "list_zezarir_accounts", "set_zezarir_account_owner", "search_pull_requests",
  "list_issue_pull_requests", "link_pull_request", "unlink_pull_request", "start_pull_request_diff",
  "list_pull_request_diffs", "read_diff", "read_diff_files", "list_viewed_diff_files",
  "mark_diff_files_viewed", "read_repository_file", "list_pull_request_files", "read_diff_progress",
  "list_pull_request_annotations", "annotate_pull_request", "edit_annotation", "resolve_annotation",
  "remove_annotation", "reply_to_annotation", "edit_annotation_reply", "remove_annotation_reply",
  "list_repositories", "add_repository", "update_repository", "remove_repository", "list_repository_layers",
  "add_repository_layer", "update_repository_layer", "edit_repository_layer", "remove_repository_layer",
  "set_github_token", "query_github", "list_skills", "use_skill", "read_skill_file", "create_skill",
  "import_skill", "update_skill", "set_skill_enabled", "remove_skill", "start_chat", "list_chats",
  "get_chat", "get_chat_changes", "send_message", "delete_chat", "get_message_image", "open_message_file",
  "search_references", "get_strategy", "update_strategy", "draft_strategy", "get_strategy_versions",
  "update_member_strategy", "get_brief", "check_text",
];

const GOLDEN = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "..", "desktop", "golden");

function listedTools(value: unknown, into: string[]): string[] {
  if (Array.isArray(value)) for (const item of value) listedTools(item, into);
  else if (value !== null && typeof value === "object") {
    const record = value as Record<string, unknown>;
    if (typeof record.name === "string" && "inputSchema" in record) into.push(record.name);
    for (const inner of Object.values(record)) listedTools(inner, into);
  }
  return into;
}

describe("the tool sentence table", () => {
  it("holds every listed tool once, in the listed order", () => {
    expect(TOOL_SENTENCES.map(([name]) => name)).toEqual(LISTED);
  });

  it("has a row for every tool of the golden listings", () => {
    const names = readdirSync(GOLDEN)
      .filter((file) => file.startsWith("mcp.") && file.endsWith(".json"))
      .flatMap((file) => listedTools(JSON.parse(readFileSync(join(GOLDEN, file), "utf8")), []));
    expect(names.length).toBeGreaterThan(200);
    expect(names.filter((name) => toolSentence(name) === name)).toEqual([]);
  });

  it.each([
    ["get_status", "Checked where things stand"],
    ["list_leads", "Read your leads"],
    ["count_leads", "Counted your leads by tier"],
    ["run_now", "Started a run"],
    ["revise_proposal", "Rewrote the suggestions"],
    ["suggest_proposal", "Changed the recommended action"],
    ["settle_activity", "Settled an activity"],
    ["schedule_engagement", "Scheduled an engagement"],
    ["research_profile", "Researched a profile"],
    ["draft_publication", "Drafted a post"],
    ["read_page", "Looked at the page"],
    ["query_github", "Asked GitHub"],
    ["send_message", "Wrote in a chat"],
    ["search_references", "Searched what to reference"],
    ["check_text", "Checked the text against the strategy"],
    ["mcp__other__thing", "mcp__other__thing"],
  ])("shows %s as %j", (name, sentence) => {
    expect(toolSentence(name)).toBe(sentence);
  });

  it("writes every sentence in the same voice: one short line, capitalised, without a full stop", () => {
    for (const [, sentence] of TOOL_SENTENCES) {
      expect(sentence).toMatch(/^[A-Z][^\n]*[^.\s]$/);
      expect(sentence.length).toBeLessThanOrEqual(60);
    }
  });
});
