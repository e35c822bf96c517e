/*
 * Turns the page's command names into compile-time data that can be looked up and checked. A name
 * goes through find, which gives a position in the table; the row there tells the domain, the way
 * of running and the key declaration, and Keys splits that declaration into names and kinds.
 * Nothing here calls a handler or changes state, and the text views point into string literals, so
 * they stay valid for the whole program. The closing assertions walk the same table with the same
 * Keys parser, so a malformed row stops the build of whatever includes this header.
 */
#pragma once
// The page's 293 commands as data: each command's exact name, the domain whose registration file
// serves it, its payload keys in order with their kinds, and whether it answers at once or runs as a
// task.
//
// A key is written "name" (a required text) or "name:kind", kinds being text? (text or null), u32,
// u32? (whole number or null), u64, i64 (a signed whole number), bool, texts (list of texts), record, record? (record or null);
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

// The domains that serve the commands, each named as its `commands/<domain>.cpp`. A domain that
// registers one of its commands registers all of them; a test holds every domain to that.
enum class Domain : std::uint8_t {
  updates,         // checking for a release and installing it
  extension,       // the browser extension's files and versions
  logs,            // the event log's export
  account,         // signing in and out, the account, its devices and picture, choosing an org
  members,         // an org's members and invitations
  presence,        // live collaboration: what the page says, and who has what open
  claude_desktop,  // the app's entry in Claude Desktop's configuration
  skills,          // the agent's skills
  agent,           // Claude Code and its guides
  chats,           // chats with the agent: listing, starting and reading them, and the "@" search
  messages,        // sending messages, deleting chats and their files
  leads,           // the lead list: adding, changing and finding leads
  profiles,        // a lead's activities and profile
  tags,            // lead and company tags
  companies,       // companies, their leads, and the tags of leads and companies
  runs,            // monitor runs and their checks
  proposals,       // the proposals Claude writes
  review,          // the review queue, notes, engagements and their schedules
  strategy,        // the org's and the members' strategy documents
  content_tags,    // tags of ideas and refs
  refs,            // saved refs
  ideas,           // ideas, their groups and comments
  assets,          // the media library and uploads
  publications,    // drafts, scheduled and published posts
  zezarir,         // the publishing service's keys and accounts
  channels,        // publishing channels and their owners
  stages,          // lead stages and their rule
  visits,          // profile visits and the LinkedIn plan
  issues,          // issues, their labels and comments
  projects,        // projects of issues
  github,          // GitHub repositories and their layers
  annotations,     // annotations of pull requests
  pulls,           // pull requests and their diffs
  reading_order,   // the pull-request reading order
  analytics,       // analytics, metrics and costs
  status,          // the sidebar's status
  knowledge,       // the knowledge folder, files and links
  settings,        // the app's settings
  move,            // the move to the cloud
};

// Gives the domain's text, spelled like its enumerator. A value that is no enumerator falls
// through the switch and yields an empty view, and domain_count below depends on that, so a real
// domain must not have an empty name.
constexpr std::string_view name_of(Domain d) {
  using enum Domain;
  // There is no default label, so a compiler that warns about unhandled enumerators can point at a
  // domain added without its case here.
  switch (d) {
    case updates: return "updates";
    case extension: return "extension";
    case logs: return "logs";
    case account: return "account";
    case members: return "members";
    case presence: return "presence";
    case claude_desktop: return "claude_desktop";
    case skills: return "skills";
    case agent: return "agent";
    case chats: return "chats";
    case messages: return "messages";
    case leads: return "leads";
    case profiles: return "profiles";
    case tags: return "tags";
    case companies: return "companies";
    case runs: return "runs";
    case proposals: return "proposals";
    case review: return "review";
    case strategy: return "strategy";
    case content_tags: return "content_tags";
    case refs: return "refs";
    case ideas: return "ideas";
    case assets: return "assets";
    case publications: return "publications";
    case zezarir: return "zezarir";
    case channels: return "channels";
    case stages: return "stages";
    case visits: return "visits";
    case issues: return "issues";
    case projects: return "projects";
    case github: return "github";
    case annotations: return "annotations";
    case pulls: return "pulls";
    case reading_order: return "reading_order";
    case analytics: return "analytics";
    case status: return "status";
    case knowledge: return "knowledge";
    case settings: return "settings";
    case move: return "move";
  }
  // Reached only by values without a case, such as Domain(39) while the last enumerator, move, is
  // 38. The empty view is the end mark that the count looks for.
  return {};
}

// The enumerators run from 0 without gaps; the first value without a name is past the last.
inline constexpr std::size_t domain_count = [] {
  // Counts upward from updates, which is 0, and stops at the first empty name. With move at 38 the
  // loop ends at n = 39. An enumerator without a case in name_of would end the count early, and
  // every_domain_serves_a_command would then skip it and all the domains after it.
  std::size_t n = 0;
  while (!name_of(Domain(n)).empty()) ++n;
  return n;
}();

// Each kind has one spelling in the Keys constructor, and the table picks a kind by that spelling.
// A new kind therefore needs its spelling there too, and a place in may_be_missing if the key can
// be left out.
enum class Kind : std::uint8_t {
  text,            // a JSON string, required
  text_or_null,    // a JSON string; missing or null means not given
  whole,           // an integer from 0 to 4294967295, required
  whole_or_null,   // the same, or missing or null
  large,           // an integer from 0 to 18446744073709551615, required
  signed_large,    // an integer from -9223372036854775808 to 9223372036854775807, required
  boolean,         // a JSON boolean, required
  texts,           // an array of strings, required
  record,          // an object or string in the form of the handler's own type, required (null too for an optional type)
  record_or_null,  // the same, or missing or null
  raw_body,        // the call's raw bytes with request headers
};

// True for just the three kinds whose spelling ends in "?". In the chat command, "last:u32?" may
// be left out while "id" may not. A plain record is not among them: its value may be null for an
// optional type, but the key itself has to be there.
constexpr bool may_be_missing(Kind k) {
  return k == Kind::text_or_null || k == Kind::whole_or_null || k == Kind::record_or_null;
}

// One row of the table. The rows fill these fields by position, so their order here is part of the
// table's form. The views own nothing and the rows give them literals, which makes a Command cheap
// to copy.
struct Command {
  std::string_view name;
  Domain domain;
  // The undivided declaration, to be read through Keys. An empty text means the command takes no
  // keys, which is valid.
  std::string_view keys;
  Run run;
};

// One parsed key. The name is a slice of the declaration rather than a copy, so it lives only as
// long as that text. For a raw body the name is empty, because the bytes of the call have no key.
struct Key {
  std::string_view name;
  Kind kind = Kind::text;
};

// The keys of one command, read from its declaration.
class Keys {
 public:
  // The size of the fixed array, which lets the parser run while the program is built, without
  // allocating. The longest declaration in the table, that of send_message, uses six of the eight
  // places. A command with nine keys would fail the build until this is raised.
  static constexpr std::size_t max = 8;

  // Splits the declaration at spaces and turns each word into a Key. For "id last:u32?" it stores
  // id as text, then last as whole_or_null, and size() is 2. Problems are not thrown but recorded
  // in valid_, so a caller with a declaration from outside the table has to ask valid() before
  // using the keys. The text passed in must outlive this object, since names and headers are views
  // into it.
  constexpr explicit Keys(std::string_view declared) {
    // The position of the next unread character. It moves past at least one character in every
    // round, as a word is never empty, so the loop ends for any text.
    std::size_t at = 0;
    while (at < declared.size()) {
      while (at < declared.size() && declared[at] == ' ') ++at;
      // Trailing spaces bring the position to the end with no word left. Without this break an
      // empty word would be stored as a nameless required text.
      if (at == declared.size()) break;
      // The word runs to the next space, or to the end of the text when none follows. In "id
      // last:u32?" the first search finds 2; the second, from 3, finds nothing, so the end becomes
      // 12, the size of the text.
      std::size_t end = declared.find(' ', at);
      if (end == std::string_view::npos) end = declared.size();
      std::string_view word = declared.substr(at, end - at);
      // Leaves the position on the space after the word, or at the end of the text. The skipping
      // loop steps over that space in the next round, so several spaces in a row count as one.
      at = end;
      // Tested before the key is stored, so a ninth word marks the declaration invalid instead of
      // writing past the array. The eight keys already read stay in place.
      if (count_ == max) {
        valid_ = false;
        break;
      }
      Key key;
      // This test has to come before the search for a colon. Otherwise "raw:x-name,x-mime" would
      // be taken for a key called raw with an unknown kind. It also means that no ordinary key
      // with a written kind can be called raw: "raw:text" asks for a request header named text.
      if (word.starts_with("raw:")) {
        key = {"", Kind::raw_body};
        // Drops the four characters of "raw:" and keeps the rest unsplit, so "raw:x-name,x-mime"
        // leaves "x-name,x-mime".
        headers_ = word.substr(4);
      } else if (auto colon = word.find(':'); colon == std::string_view::npos) {
        // A word without a colon is a required text, which is why most rows can write just "id" or
        // "name".
        key = {word, Kind::text};
      } else {
        // Cuts at the first colon, so "from:text?" gives the name from and the kind "text?". A
        // second colon would stay in the kind, which then matches no spelling and makes the
        // declaration invalid.
        key.name = word.substr(0, colon);
        std::string_view kind = word.substr(colon + 1);
        // The whole kind has to match, in this exact case, so "text" and "text?" cannot be
        // confused and the order of the tests does not matter. An unknown kind, or none after the
        // colon as in "id:", clears valid_ and leaves the key at its default of text.
        if (kind == "text") key.kind = Kind::text;
        else if (kind == "text?") key.kind = Kind::text_or_null;
        else if (kind == "u32") key.kind = Kind::whole;
        else if (kind == "u32?") key.kind = Kind::whole_or_null;
        else if (kind == "u64") key.kind = Kind::large;
        else if (kind == "i64") key.kind = Kind::signed_large;
        else if (kind == "bool") key.kind = Kind::boolean;
        else if (kind == "texts") key.kind = Kind::texts;
        else if (kind == "record") key.kind = Kind::record;
        else if (kind == "record?") key.kind = Kind::record_or_null;
        else valid_ = false;
        // Catches a word such as ":u32", which has a kind but no name. A word without a colon
        // cannot be empty here, so it needs no such test.
        if (key.name.empty()) valid_ = false;
      }
      // The test against max above keeps count_ below 8 here, so the write stays inside the array.
      // Keys keep the order in which they were declared. A key with a bad kind is stored as well,
      // so size() alone does not show that the declaration was good.
      keys_[count_++] = key;
    }
    // A file command has its body and nothing else.
    for (std::size_t i = 0; i < count_; ++i)
      if (keys_[i].kind == Kind::raw_body && count_ != 1) valid_ = false;
  }

  // The number of keys stored, from 0 to max. It bounds the positions that may be passed to the
  // operator below.
  constexpr std::size_t size() const { return count_; }
  // Does not check the position, so the caller keeps it below size(). Unused places up to max hold
  // a nameless text key that was never declared, and positions from max on lie outside the array.
  constexpr const Key& operator[](std::size_t i) const { return keys_[i]; }
  constexpr bool valid() const { return valid_; }
  // True when the raw body is the one and only key. A raw word next to other keys gives false
  // here, and the constructor has already marked such a declaration invalid.
  constexpr bool raw() const { return count_ == 1 && keys_[0].kind == Kind::raw_body; }
  // The request headers of a file command, separated by ",".
  constexpr std::string_view headers() const { return headers_; }

 private:
  // The braces give every place a defined value, an empty name and the kind text, so the object
  // can be a constant. Only the first count_ entries are keys.
  std::array<Key, max> keys_{};
  std::size_t count_ = 0;
  // Starts true and can only turn false, so one bad word condemns the whole declaration whatever
  // follows it. An empty declaration leaves it true.
  bool valid_ = true;
  // Set only by a raw word and empty otherwise. For upload_asset_bytes it is
  // "x-upload,x-name,x-mime,x-purpose", in the declared order.
  std::string_view headers_;
};

// Rows are in no order that the code relies on, since find scans them all. A row's position is
// nevertheless what find returns, so putting in a row shifts the positions after it, and a
// position should not be stored or compared across builds. A new row also changes the expected
// number in the checks below, and those for commands that answer at once or take a raw body if it
// is one of these.
inline constexpr Command table[] = {
    {"check_for_update", Domain::updates, "", Run::task},
    {"download_extension", Domain::extension, "", Run::task},
    {"export_logs", Domain::logs, "", Run::task},
    {"extension_versions", Domain::extension, "", Run::task},
    {"install_update", Domain::updates, "", Run::task},
    {"accept_invitation", Domain::account, "code password", Run::task},
    {"account", Domain::account, "", Run::task},
    {"change_password", Domain::account, "current password", Run::task},
    {"create_org", Domain::account, "name", Run::task},
    {"end_session", Domain::account, "id", Run::task},
    {"invite", Domain::members, "org email role:record", Run::task},
    {"join_org", Domain::account, "code", Run::task},
    {"look_up_invitation", Domain::account, "code", Run::task},
    {"org_invitations", Domain::members, "org", Run::task},
    {"org_members", Domain::members, "org", Run::task},
    {"pick_picture", Domain::account, "", Run::task},
    {"presences", Domain::presence, "", Run::at_once},
    {"remove_member", Domain::members, "org user", Run::task},
    {"revoke_invitation", Domain::members, "org id", Run::task},
    {"say", Domain::presence, "said:record", Run::at_once},
    {"sessions", Domain::account, "", Run::task},
    {"set_member_role", Domain::members, "org user role:record", Run::task},
    {"sign_in", Domain::account, "email password", Run::task},
    {"sign_out", Domain::account, "", Run::task},
    {"switch_org", Domain::account, "org", Run::task},
    {"update_account", Domain::account, "change:record", Run::task},
    {"add_to_claude_desktop", Domain::claude_desktop, "", Run::task},
    {"claude_desktop", Domain::claude_desktop, "", Run::task},
    {"mcp_connection", Domain::claude_desktop, "", Run::task},
    {"remove_from_claude_desktop", Domain::claude_desktop, "", Run::task},
    {"add_skill_bytes", Domain::skills, "raw:x-name,x-mime", Run::task},
    {"claude_code", Domain::agent, "", Run::task},
    {"edit_skill", Domain::skills, "name text", Run::task},
    {"enable_skill", Domain::skills, "name enabled:bool", Run::task},
    {"import_skill", Domain::skills, "address", Run::task},
    {"open_guide", Domain::agent, "guide:record", Run::task},
    {"pick_skill", Domain::skills, "", Run::task},
    {"read_skill_file", Domain::skills, "name path", Run::task},
    {"remove_skill", Domain::skills, "name", Run::task},
    {"skill", Domain::skills, "name", Run::task},
    {"skills", Domain::skills, "", Run::task},
    {"write_skill", Domain::skills, "text", Run::task},
    {"chat", Domain::chats, "id last:u32?", Run::task},
    {"chat_changes", Domain::chats, "id since:record", Run::task},
    {"chats", Domain::chats, "", Run::task},
    {"delete_chat", Domain::messages, "id", Run::task},
    {"message_image", Domain::chats, "id", Run::task},
    {"open_message_file", Domain::messages, "chatId fileId", Run::task},
    {"search_references", Domain::chats, "query kind:record? from:text?", Run::task},
    {"send_message", Domain::messages, "chatId text proposalId:text? attachments:record images:record files:record",
     Run::task},
    {"start_chat", Domain::chats, "", Run::task},
    {"add_leads", Domain::leads, "text", Run::task},
    {"add_subject_tag", Domain::tags, "subject:record name description", Run::task},
    {"add_tag", Domain::tags, "name description", Run::task},
    {"archive_leads", Domain::leads, "ids:texts", Run::task},
    {"archived_leads", Domain::leads, "search:text? from:text?", Run::task},
    {"assign_company", Domain::companies, "id assigneeId:text?", Run::task},
    {"assign_leads", Domain::leads, "ids:texts owner", Run::task},
    {"companies", Domain::companies, "filter:record from:text?", Run::task},
    {"company", Domain::companies, "id", Run::task},
    {"company_item", Domain::companies, "id", Run::task},
    {"company_leads", Domain::companies, "id from:text?", Run::task},
    {"count_leads", Domain::leads, "query:record", Run::task},
    {"follow_company", Domain::companies, "company:record", Run::task},
    {"lead_activities", Domain::profiles, "id from:text?", Run::task},
    {"lead_companies", Domain::companies, "id", Run::task},
    {"lead_profile", Domain::profiles, "id", Run::task},
    {"leads", Domain::leads, "", Run::task},
    {"link_leads", Domain::companies, "id leads:texts", Run::task},
    {"list_leads", Domain::leads, "query:record", Run::task},
    {"look_up_company", Domain::companies, "id", Run::task},
    {"remove_company", Domain::companies, "id", Run::task},
    {"remove_lead", Domain::leads, "id", Run::task},
    {"remove_leads", Domain::leads, "ids:texts", Run::task},
    {"remove_subject_tag", Domain::tags, "subject:record id", Run::task},
    {"remove_tag", Domain::tags, "id", Run::task},
    {"set_priority_tags", Domain::tags, "ids:texts", Run::task},
    {"subject_tags", Domain::tags, "subject:record", Run::task},
    {"tag_company", Domain::companies, "id tagIds:texts", Run::task},
    {"tag_lead", Domain::companies, "id tagIds:texts", Run::task},
    {"tags", Domain::tags, "", Run::task},
    {"unarchive_leads", Domain::leads, "ids:texts", Run::task},
    {"unlink_leads", Domain::companies, "id leads:texts", Run::task},
    {"update_subject_tag", Domain::tags, "subject:record id name description", Run::task},
    {"update_tag", Domain::tags, "id name description", Run::task},
    {"end_run", Domain::runs, "runId", Run::task},
    {"run_checks", Domain::runs, "runId from:text?", Run::task},
    {"run_details", Domain::runs, "runId", Run::task},
    {"run_now", Domain::runs, "", Run::task},
    {"runs", Domain::runs, "from:text?", Run::task},
    {"activity_proposal", Domain::proposals, "activityId", Run::task},
    {"cancel_proposals", Domain::proposals, "proposals:record", Run::task},
    {"proposal", Domain::proposals, "id", Run::task},
    {"proposal_transcript", Domain::proposals, "id", Run::task},
    {"proposals", Domain::proposals, "status:record from:text?", Run::task},
    {"retry_proposal", Domain::proposals, "id", Run::task},
    {"add_note", Domain::review, "leadId text", Run::task},
    {"archive_activity", Domain::review, "activityId", Run::task},
    {"archived", Domain::review, "from:text?", Run::task},
    {"cancel_schedule", Domain::review, "id", Run::task},
    {"count_feed", Domain::review, "kind:record? leadIds:texts", Run::task},
    {"delete_activity", Domain::review, "activityId", Run::task},
    {"delete_engagement", Domain::review, "id", Run::task},
    {"feed", Domain::review, "query:record", Run::task},
    {"lead_notes", Domain::review, "leadId", Run::task},
    {"list_engagements", Domain::review, "activityId", Run::task},
    {"record_engagement", Domain::review, "activityId made:record", Run::task},
    {"remove_note", Domain::review, "id", Run::task},
    {"retry_schedule", Domain::review, "id", Run::task},
    {"review", Domain::review, "importance:record? from:text?", Run::task},
    {"schedule_engagement", Domain::review, "activityId engage:record now:bool", Run::task},
    {"schedules", Domain::review, "statuses:record from:text?", Run::task},
    {"settle_activity", Domain::review, "activityId", Run::task},
    {"snooze_activity", Domain::review, "activityId", Run::task},
    {"snoozed", Domain::review, "from:text?", Run::task},
    {"unarchive_activity", Domain::review, "activityId", Run::task},
    {"update_note", Domain::review, "id text", Run::task},
    {"wake_activity", Domain::review, "activityId", Run::task},
    {"brief", Domain::strategy, "task:record", Run::task},
    {"check_text", Domain::strategy, "text task:record", Run::task},
    {"delete_own_strategy_version", Domain::strategy, "id", Run::task},
    {"delete_strategy_version", Domain::strategy, "id", Run::task},
    {"discard_own_strategy_draft", Domain::strategy, "", Run::task},
    {"discard_strategy_draft", Domain::strategy, "", Run::task},
    {"member_strategy", Domain::strategy, "memberId", Run::task},
    {"own_strategy", Domain::strategy, "", Run::task},
    {"own_strategy_draft", Domain::strategy, "", Run::task},
    {"own_strategy_versions", Domain::strategy, "from:text?", Run::task},
    {"save_own_strategy", Domain::strategy, "strategy:record", Run::task},
    {"save_own_strategy_draft", Domain::strategy, "strategy:record", Run::task},
    {"save_strategy", Domain::strategy, "strategy:record", Run::task},
    {"save_strategy_draft", Domain::strategy, "strategy:record", Run::task},
    {"strategy", Domain::strategy, "", Run::task},
    {"strategy_draft", Domain::strategy, "", Run::task},
    {"strategy_versions", Domain::strategy, "from:text?", Run::task},
    {"add_content_tag", Domain::content_tags, "name", Run::task},
    {"add_file_ref", Domain::refs, "raw:x-name,x-mime", Run::task},
    {"add_idea", Domain::ideas, "idea:record", Run::task},
    {"add_idea_group", Domain::ideas, "name", Run::task},
    {"add_refs", Domain::refs, "refs:record", Run::task},
    {"comment_on_idea", Domain::ideas, "id body replyTo:text?", Run::task},
    {"content_tags", Domain::content_tags, "", Run::task},
    {"edit_idea_comment", Domain::ideas, "id body", Run::task},
    {"idea", Domain::ideas, "id", Run::task},
    {"idea_comments", Domain::ideas, "id from:text?", Run::task},
    {"idea_groups", Domain::ideas, "", Run::task},
    {"ideas", Domain::ideas, "filter:record from:text?", Run::task},
    {"move_idea", Domain::ideas, "id groupId index:u32", Run::task},
    {"order_idea_groups", Domain::ideas, "ids:texts", Run::task},
    {"read_ref", Domain::refs, "id from:u64", Run::task},
    {"refs", Domain::refs, "filter:record from:text?", Run::task},
    {"remove_content_tag", Domain::content_tags, "id", Run::task},
    {"remove_idea", Domain::ideas, "id", Run::task},
    {"remove_idea_comment", Domain::ideas, "id", Run::task},
    {"remove_idea_group", Domain::ideas, "id", Run::task},
    {"remove_ref", Domain::refs, "id", Run::task},
    {"rename_content_tag", Domain::content_tags, "id name", Run::task},
    {"rename_idea_group", Domain::ideas, "id name", Run::task},
    {"set_ref_note", Domain::refs, "id note:text?", Run::task},
    {"tag_ref", Domain::refs, "id tagIds:texts", Run::task},
    {"update_idea", Domain::ideas, "id change:record", Run::task},
    {"update_ref", Domain::refs, "id change:record", Run::task},
    {"add_asset_bytes", Domain::assets, "raw:x-name,x-mime,x-purpose", Run::task},
    {"add_asset_url", Domain::assets, "url purpose:record", Run::task},
    {"add_chosen_file", Domain::assets, "token purpose:record", Run::task},
    {"asset", Domain::assets, "id", Run::task},
    {"asset_link", Domain::assets, "id", Run::task},
    {"assets", Domain::assets, "filter:record from:text?", Run::task},
    {"cancel_upload", Domain::assets, "id", Run::at_once},
    {"choose_files", Domain::assets, "media:bool", Run::task},
    {"download_asset", Domain::assets, "id", Run::task},
    {"pick_assets", Domain::assets, "purpose:record media:bool", Run::task},
    {"remove_asset", Domain::assets, "id", Run::task},
    {"update_asset", Domain::assets, "id change:record", Run::task},
    {"upload_asset_bytes", Domain::assets, "raw:x-upload,x-name,x-mime,x-purpose", Run::task},
    {"add_publication_medium", Domain::publications, "id assetId", Run::task},
    {"add_zezarir_key", Domain::zezarir, "name key", Run::task},
    {"channels", Domain::channels, "", Run::task},
    {"check_publication", Domain::publications, "asked:record", Run::task},
    {"delete_publication", Domain::publications, "id", Run::task},
    {"delete_zezarir_key", Domain::zezarir, "id", Run::task},
    {"draft_publication", Domain::publications, "draft:record", Run::task},
    {"publication", Domain::publications, "id", Run::task},
    {"publications", Domain::publications, "status:record span:record? from:text?", Run::task},
    {"publish_now", Domain::publications, "id", Run::task},
    {"zezarir_accounts", Domain::zezarir, "filter:record", Run::task},
    {"zezarir_connections", Domain::zezarir, "", Run::task},
    {"zezarir_keys", Domain::zezarir, "", Run::task},
    {"remove_publication_medium", Domain::publications, "id mediaId", Run::task},
    {"schedule_publication", Domain::publications, "id at:i64", Run::task},
    {"set_channel_owner", Domain::channels, "channel owner:record", Run::task},
    {"set_zezarir_account_owner", Domain::zezarir, "id owner:record?", Run::task},
    {"set_zezarir_platform", Domain::zezarir, "platformId", Run::task},
    {"sync_zezarir_key", Domain::zezarir, "id", Run::task},
    {"unschedule_publication", Domain::publications, "id", Run::task},
    {"update_publication", Domain::publications, "id change:record", Run::task},
    {"update_zezarir_key", Domain::zezarir, "id change:record", Run::task},
    {"clear_lead_marks", Domain::stages, "leadIds:texts mark:record", Run::task},
    {"count_member_visits", Domain::visits, "memberId", Run::task},
    {"count_visits", Domain::visits, "", Run::task},
    {"list_leads_to_connect", Domain::stages, "cursor:text?", Run::task},
    {"open_link", Domain::visits, "url", Run::task},
    {"open_linkedin", Domain::visits, "url", Run::task},
    {"preview_stage_rule", Domain::stages, "stageRule:record", Run::task},
    {"read_lead_stage", Domain::stages, "leadId:record", Run::task},
    {"read_stage_rule", Domain::stages, "", Run::task},
    {"record_connections", Domain::stages, "readings:record", Run::task},
    {"set_lead_marks", Domain::stages, "leadIds:texts mark:record", Run::task},
    {"set_linkedin_plan", Domain::visits, "plan:record?", Run::task},
    {"set_stage_rule", Domain::stages, "stageRule:record", Run::task},
    {"add_issue", Domain::issues, "issue:record", Run::task},
    {"add_issue_label", Domain::issues, "name", Run::task},
    {"add_project", Domain::projects, "project:record", Run::task},
    {"comment_on_issue", Domain::issues, "key body replyTo:text?", Run::task},
    {"edit_issue_comment", Domain::issues, "id body", Run::task},
    {"issue", Domain::issues, "key", Run::task},
    {"issue_comments", Domain::issues, "key from:text?", Run::task},
    {"issue_labels", Domain::issues, "", Run::task},
    {"issues", Domain::issues, "filter:record from:text?", Run::task},
    {"project", Domain::projects, "id", Run::task},
    {"projects", Domain::projects, "statuses:record from:text?", Run::task},
    {"remove_issue", Domain::issues, "key", Run::task},
    {"remove_issue_comment", Domain::issues, "id", Run::task},
    {"remove_issue_label", Domain::issues, "id", Run::task},
    {"remove_project", Domain::projects, "id", Run::task},
    {"rename_issue_label", Domain::issues, "id name", Run::task},
    {"update_issue", Domain::issues, "key change:record", Run::task},
    {"update_project", Domain::projects, "id change:record", Run::task},
    {"add_repository", Domain::github, "repository description context:text?", Run::task},
    {"annotate", Domain::annotations, "repositoryId number:u32 annotation:record", Run::task},
    {"annotations", Domain::annotations, "repositoryId number:u32", Run::task},
    {"diff", Domain::pulls, "id", Run::task},
    {"diff_files", Domain::pulls, "id", Run::task},
    {"diff_views", Domain::pulls, "id", Run::task},
    {"edit_annotation", Domain::annotations, "id body:text?", Run::task},
    {"edit_annotation_reply", Domain::annotations, "id body", Run::task},
    {"issue_pulls", Domain::pulls, "key", Run::task},
    {"link_pull", Domain::pulls, "key pull:record", Run::task},
    {"mark_diff_views", Domain::pulls, "id paths:texts viewed:bool", Run::task},
    {"pull_diffs", Domain::pulls, "repositoryId number:u32", Run::task},
    {"pull_files", Domain::pulls, "repositoryId number:u32", Run::task},
    {"remove_annotation", Domain::annotations, "id", Run::task},
    {"remove_annotation_reply", Domain::annotations, "id", Run::task},
    {"remove_repository", Domain::github, "repository", Run::task},
    {"reply_to_annotation", Domain::annotations, "id body", Run::task},
    {"repositories", Domain::github, "", Run::task},
    {"repository_content", Domain::github, "repositoryId path commit", Run::task},
    {"repository_layers", Domain::github, "repository", Run::task},
    {"resolve_annotation", Domain::annotations, "id resolved:bool", Run::task},
    {"search_pulls", Domain::pulls, "filter:record cursor:text?", Run::task},
    {"set_github_token", Domain::github, "token", Run::task},
    {"set_repository_layers", Domain::github, "repository layers:record", Run::task},
    {"start_diff", Domain::pulls, "repositoryId number:u32", Run::task},
    {"unlink_pull", Domain::pulls, "key repositoryId number:u32", Run::task},
    {"update_repository", Domain::github, "repository description context:text?", Run::task},
    {"diff_progress", Domain::reading_order, "", Run::at_once},
    {"analytics", Domain::analytics, "days:u32", Run::task},
    {"channel_stats", Domain::analytics, "channel", Run::task},
    {"content_insights", Domain::analytics, "span:record", Run::task},
    {"costs", Domain::analytics, "", Run::task},
    {"coverage", Domain::analytics, "days:u32", Run::task},
    {"publication_metrics", Domain::analytics, "id", Run::task},
    {"status", Domain::status, "", Run::task},
    {"usage", Domain::analytics, "days:u32", Run::task},
    {"add_link", Domain::knowledge, "url", Run::task},
    {"choose_knowledge_files", Domain::knowledge, "", Run::task},
    {"choose_knowledge_folder", Domain::knowledge, "", Run::task},
    {"importance_levels", Domain::settings, "", Run::task},
    {"knowledge", Domain::knowledge, "", Run::task},
    {"refresh_link", Domain::knowledge, "id", Run::task},
    {"remove_knowledge_file", Domain::knowledge, "name", Run::task},
    {"remove_knowledge_folder", Domain::knowledge, "path", Run::task},
    {"remove_link", Domain::knowledge, "id", Run::task},
    {"set_advanced", Domain::settings, "enabled:bool", Run::task},
    {"set_apify_token", Domain::settings, "token", Run::task},
    {"set_auto_react", Domain::settings, "enabled:bool", Run::task},
    {"set_auto_repost", Domain::settings, "enabled:bool", Run::task},
    {"set_auto_run", Domain::settings, "enabled:bool", Run::task},
    {"set_collect_comments", Domain::settings, "enabled:bool", Run::task},
    {"set_daily_limit", Domain::settings, "limit:u32?", Run::task},
    {"set_default_owner", Domain::settings, "owner:text?", Run::task},
    {"set_effort", Domain::settings, "effort:record", Run::task},
    {"set_importance_levels", Domain::settings, "levels:record", Run::task},
    {"set_instructions", Domain::knowledge, "text", Run::task},
    {"set_launch_at_login", Domain::settings, "enabled:bool", Run::task},
    {"set_mock_zezarir", Domain::settings, "enabled:bool", Run::task},
    {"set_model", Domain::settings, "model:record", Run::task},
    {"set_posts_per_lead", Domain::settings, "posts:u32", Run::task},
    {"set_zezarir_key", Domain::settings, "key", Run::task},
    {"set_run_budget", Domain::settings, "cents:u32", Run::task},
    {"set_scheduling", Domain::settings, "enabled:bool", Run::task},
    {"back_up", Domain::move, "", Run::task},
    {"backup", Domain::move, "", Run::at_once},
};

// Taken from the array itself, so loops over the table follow it when rows come or go. The fixed
// 293 appears only in the assertion and in the prose.
inline constexpr std::size_t command_count = std::size(table);
// The largest std::size_t, far beyond any position in the table. It cannot be mistaken for a
// command, unlike 0, which is check_for_update.
inline constexpr std::size_t no_command = static_cast<std::size_t>(-1);

// Exact matching, by length first; no allocation, no trimming, no alias.
constexpr std::size_t find(std::string_view name) {
  for (std::size_t i = 0; i < command_count; ++i) {
    // Comparing lengths first settles most rows without looking at a character: "chat" passes over
    // "chats" because 4 is not 5.
    if (table[i].name.size() == name.size() && table[i].name == name) return i;
  }
  return no_command;
}

namespace checks {

// find stops at the first match, so a second row with the same name could never be reached. This
// check keeps that from happening.
constexpr bool names_are_unique() {
  // The inner loop starts one past the outer, so each pair is compared once and no row with
  // itself. For 293 rows that is 293 * 292 / 2 = 42778 pairs, a number that grows with the square
  // of the table.
  for (std::size_t i = 0; i < command_count; ++i)
    for (std::size_t j = i + 1; j < command_count; ++j)
      if (table[i].name == table[j].name) return false;
  return true;
}

// Holds the names to lowercase ASCII letters and underscores; digits, capitals and hyphens fail.
constexpr bool names_are_snake_case_of_3_to_27_bytes() {
  for (const auto& c : table) {
    // The limits are those of the table as it stands: "say" has 3 bytes and
    // "delete_own_strategy_version" has 27. A longer name needs a new limit here, in the
    // function's name and in its assertion.
    if (c.name.size() < 3 || c.name.size() > 27) return false;
    for (char ch : c.name)
      if (!((ch >= 'a' && ch <= 'z') || ch == '_')) return false;
  }
  return true;
}

// Runs the parser over every row during the build, so a slip such as "id:txt" or a ninth key is
// found there and not when the command is called. It judges the form only: a misspelled key name
// still passes.
constexpr bool keys_are_well_formed() {
  for (const auto& c : table)
    if (!Keys(c.keys).valid()) return false;
  return true;
}

// Finds a domain left without rows, for example after its last command was removed or moved. The
// logs domain has only export_logs, so deleting that row would fail here.
constexpr bool every_domain_serves_a_command() {
  for (std::size_t d = 0; d < domain_count; ++d) {
    bool served = false;
    // Once true, served stays true, so one matching row is enough wherever it stands in the table.
    for (const auto& c : table) served = served || c.domain == Domain(d);
    if (!served) return false;
  }
  return true;
}

constexpr std::size_t count_if_at_once() {
  std::size_t n = 0;
  // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
  for (const auto& c : table) n += c.run == Run::at_once;
  return n;
}

constexpr std::size_t count_if_raw() {
  std::size_t n = 0;
  // Parses each declaration again and asks raw(), so the count follows the parser's own idea of a
  // file command instead of searching the text for "raw:".
  for (const auto& c : table) n += Keys(c.keys).raw();
  return n;
}

}  // namespace checks

// A fixed number on purpose: a row lost or doubled by an edit changes the count and stops the
// build. Whoever adds or removes a command updates the number, its message and the count at the
// top of the file.
static_assert(command_count == 293, "the page has exactly 293 commands");
static_assert(checks::names_are_unique(), "two commands share a name");
static_assert(checks::names_are_snake_case_of_3_to_27_bytes(), "a command name is out of form");
static_assert(checks::keys_are_well_formed(), "a command's keys do not read");
static_assert(checks::every_domain_serves_a_command(), "a domain has no command in the table");
// The five are presences, say, cancel_upload, diff_progress and backup. These run on the calling
// thread, so switching a row from task to at_once by accident fails here.
static_assert(checks::count_if_at_once() == 5, "five commands answer at once");
// The four are add_skill_bytes, add_file_ref, add_asset_bytes and upload_asset_bytes. Together
// with the check that all keys are well formed, this ensures that none of them declares a further
// key.
static_assert(checks::count_if_raw() == 4, "four commands take a file as their body");

}  // namespace quorvel::commands
