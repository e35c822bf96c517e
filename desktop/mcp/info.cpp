/*
 * Settles which protocol version a client and the server talk in, and builds the JSON object that
 * introduces the server to that client. The two steps are separate: agree_version turns the
 * client's request into a version, and mcp_get_info writes whatever version it is handed, or the
 * server's own by default, beside the server's name, its version and the text from instructions().
 * No state is kept between calls, and the only data that lives on is constant.
 */
#include "mcp/info.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/product.hpp"

namespace quorvel::mcp {

// The result is a view, not a copy: on a match it points into the caller's own text, so that text
// must outlive it; otherwise it points at the constant protocol_version.
std::string_view agree_version(std::string_view asked) {
  // The match is exact and ignores date order: "2025-06-18" is in the list and comes back as
  // asked, while "2025-01-01", though later than the oldest entry, is not and gives "2026-07-28".
  return std::ranges::find(supported_versions, asked) != supported_versions.end() ? asked : protocol_version;
}

// The tool names in this text are plain words that the compiler cannot check, so a tool renamed,
// added or removed needs its mention here changed by hand.
std::string_view instructions() {
  // The literals below are joined into one string with nothing put between them, which is why each
  // but the last ends in a space: without it, two sentences would run together.
  static constexpr std::string_view text =
    "Quorvel monitors LinkedIn leads. "
    "The user keeps a list of leads (LinkedIn profiles); twice a day, at the times in get_status's schedule, unless the user turned the automatic runs off (set_auto_run), the app collects each lead's latest posts, as many as set_posts_per_lead says, and their comments if turned on (set_collect_comments), through Apify, checking each lead on its own since its last check (a new lead: its latest post of the last 60 days, none making it dormant), the most active and important leads first, until the run's budget in US dollars is spent (set_run_budget; get_usage charts what each run spent against it, get_coverage how much of each tier it reached), and stores each activity once, however many runs find it again. "
    "Use get_status first to see where things stand (the run in progress, recent runs, the next run, whether an Apify token is saved). "
    "Times are milliseconds since the Unix epoch. "
    "A check is billed to the user's Apify account (about $0.001 a lead with nothing new, $0.002 a post), so only call run_now when the user asks for fresh data. "
    "For each new post or comment, the app has Claude Code write a proposal (list_proposals; cancel_proposals stops those not written yet): only what you propose, for a post the reaction it suggests and at most one thing more, a repost or one of three comments; for a comment, three replies. "
    "The user reviews each activity (review): the post or comment, your proposal, what is scheduled for it and what was done on LinkedIn, then settles it (settle_activity), or archives it (archive_activity; list_archived, unarchive_activity, delete_activity). "
    "A lead they archive (archive_leads) is left out of runs and the review until unarchived (list_archived_leads, unarchive_leads). "
    "What they choose to send is scheduled (schedule_engagement) and goes out later through Zezarir, paced in one queue (list_schedules; retry_schedule, cancel_schedule); many at once, by importance or by id, with schedule_activities, settle_activities, snooze_activities, archive_activities, cancel_schedules and retry_schedules; unless they turned scheduling off (get_status, set_scheduling), in which case they react, repost and comment on LinkedIn by hand and nothing can be scheduled. "
    "Everything done on LinkedIn on a lead's post or comment is an engagement (list_engagements), whoever made it: the app through Zezarir, or the user by hand, as the Chrome extension saw it, as you recorded it when they told you (record_engagement), or as they recorded it in the app; delete_engagement removes one recorded by mistake. "
    "What people did in answer to the user's comments, a reaction or a reply, the lead's own included, is in list_responses, as LinkedIn's notifications told the extension; the leads who viewed the user's profile are in list_profile_views. "
    "Engagements are the truth of what the user sent; your proposals are only what you suggested. "
    "Schedule only what the user approves, and save what they want remembered about a lead with add_lead_note. "
    "What the app knows about the user themselves, their instructions and their material (folders, files, links), is in get_knowledge. "
    "With each proposal, the app also ranks the post or comment high, medium or low, and tags it, by what the user said each level and each tag means (get_importance_levels, list_tags); the user can change both for one activity (set_activity_importance, set_activity_tags). research_profile looks a LinkedIn profile up live (its details, recent posts and comments), billed to the user's Apify account, so only when they ask. "
    "Refs are what the org saved to learn from for its own posts: anyone's LinkedIn posts (from the Chrome extension, or a lead's activity), web pages and quotes (list_refs, add_refs); they are not activities. "
    "Everything written for the org or the user, posts, comments and replies alike, follows the org's strategy, and the user's own on top of it (get_org_strategy, get_member_strategy): before writing one, read get_brief for its task and follow it, stating no fact it does not give; check the text with check_text and fix what it finds before calling it done. "
    "Change a text that exists (a post's, an idea's, an issue's or a project's description) as a file is edited, with edit_publication, edit_idea, edit_issue or edit_project: read it, then give only the pieces that change, never the whole text again. "
    "Change a strategy only when the user asks, the org's (admins only) and their own alike, in its one draft: read it (get_org_strategy_draft, get_member_strategy_draft), then change only what they named, an item with set_org_strategy_item / set_member_strategy_item or remove_org_strategy_item / remove_member_strategy_item, a whole part with update_org_strategy_draft / update_member_strategy_draft; publish a draft (publish_org_strategy, publish_member_strategy) only when the user explicitly asks, as a step of its own. "
    "Asked to set one up, interview them for it a part at a time: read what the app holds first (the strategy, get_knowledge, list_refs, list_publications), propose each part from it, ask for what you cannot tell rather than make it up, and save each part alone once they confirm it. "
    "A list's page may hold fewer items than asked, to stay within what one answer can carry (mcp/fit): that is not its end; its `next` goes on, null only after the last. "
    "Every tool takes `fields`, dotted paths of the answer to keep (\"name\", \"leads.name\"): on a list, each item keeps them and the page its `next` and `total`; ask for only what you need when you need few fields of many items.";
  // The text has static storage, so the view stays valid after the call, for as long as the
  // process runs.
  return text;
}

// Views passed in are copied into the JSON, so the result owns its text and may outlive them. The
// ordered type keeps keys in the order they are set here, so moving these lines changes the
// serialized output.
nlohmann::ordered_json mcp_get_info(std::string_view app_version, std::string_view agreed) {
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  // Written as passed, with no look at supported_versions: a version that came from a client goes
  // through agree_version first.
  info["protocolVersion"] = agreed;
  // The inner object() makes the value an empty object, so this reads {"tools": {}}: the tools
  // capability is declared, with no options under it.
  info["capabilities"] = {{"tools", nlohmann::ordered_json::object()}};
  // A copy, since the lowering below works in place.
  std::string name(quorvel::core::product::name);
  // Taking each byte as unsigned char matters: std::tolower is undefined for negative values other
  // than EOF, which a plain char above 127 can be. It works byte by byte, so "Abc" becomes "abc",
  // but a multibyte UTF-8 letter is not lowered as a letter.
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // A braced list whose items are all pairs starting with a string becomes a JSON object; one item
  // of another shape would turn the whole into an array.
  info["serverInfo"] = {{"name", name}, {"version", app_version}};
  info["instructions"] = instructions();
  return info;
}

}  // namespace quorvel::mcp
