// The numbered migration steps of quorvel.db, steps 1 to 30; the pattern they follow is in db_steps.cpp.

#include <string>
#include <vector>

#include "storage/step_sql.hpp"

namespace quorvel::db::step_sql {

// Appends the steps in order, so that step N sits at index N - 1; build() in db_steps.cpp calls
// this first on an empty list and later finds steps by that index. The third part of a step lists
// its spared texts: a piece of its SQL, the steps that make it needless when the same upgrade runs
// them, and sometimes a text to use instead. Such a piece has to match the step's SQL exactly, so
// both are built from the same strings. An edit to a step does not reach files that are already
// past it.
void add_steps_1_to_30(std::vector<Step>& s) {
  // The keys that the settings table allows, by the step that sets them. Step 3 uses at_1 again,
  // since it goes back to the two keys of step 1.
  const auto& keys = settings_keys();

  // The paired CHECKs tie columns together, so a change of status has to set them in the same
  // statement: a scrape that succeeds needs finished_at, found and added at once, and one that
  // fails needs finished_at and error. A scheduled run must have a slot and a manual one must not.
  // The GLOB tests only the shape of a slot, digits in their places, not whether the date exists.
  // A CHECK that comes out NULL passes, which is why the optional columns can stay empty.
  s.push_back({"0001_monitor", R"sql(
-- The lead list, the monitor's runs and scrapes, the activities they collect, and the local settings.
CREATE TABLE leads (
  id TEXT PRIMARY KEY,
  linkedin_url TEXT NOT NULL UNIQUE CHECK (linkedin_url LIKE 'https://www.linkedin.com/in/_%'),
  name TEXT,
  created_at INTEGER NOT NULL,
  removed_at INTEGER
) STRICT;

CREATE TABLE runs (
  id TEXT PRIMARY KEY,
  "trigger" TEXT NOT NULL CHECK ("trigger" IN ('scheduled', 'manual')),
  slot TEXT CHECK (slot GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]'),
  status TEXT NOT NULL DEFAULT 'running' CHECK (status IN ('running', 'succeeded', 'partial', 'failed')),
  started_at INTEGER NOT NULL,
  finished_at INTEGER,
  CHECK ((slot IS NOT NULL) = ("trigger" = 'scheduled')),
  CHECK ((finished_at IS NULL) = (status = 'running'))
) STRICT;
-- The scheduler looks up the runs of one slot.
CREATE INDEX runs_slot ON runs (slot) WHERE slot IS NOT NULL;

CREATE TABLE scrapes (
  id TEXT PRIMARY KEY,
  run_id TEXT NOT NULL REFERENCES runs (id),
  lead_id TEXT NOT NULL REFERENCES leads (id),
  source TEXT NOT NULL CHECK (source IN ('posts', 'comments', 'reactions')),
  status TEXT NOT NULL DEFAULT 'running' CHECK (status IN ('running', 'succeeded', 'failed')),
  apify_run_id TEXT,
  found INTEGER CHECK (found >= 0),
  added INTEGER CHECK (added >= 0 AND added <= found),
  error TEXT,
  started_at INTEGER NOT NULL,
  finished_at INTEGER,
  UNIQUE (run_id, lead_id, source),
  CHECK ((finished_at IS NULL) = (status = 'running')),
  CHECK ((error IS NOT NULL) = (status = 'failed')),
  CHECK ((found IS NOT NULL) = (status = 'succeeded') AND (added IS NOT NULL) = (status = 'succeeded'))
) STRICT;

-- The unique key is the de-duplication: an activity found again by a later run is skipped.
CREATE TABLE activities (
  id TEXT PRIMARY KEY,
  lead_id TEXT NOT NULL REFERENCES leads (id),
  scrape_id TEXT NOT NULL REFERENCES scrapes (id),
  kind TEXT NOT NULL CHECK (kind IN ('post', 'comment', 'reaction')),
  external_id TEXT NOT NULL,
  url TEXT NOT NULL,
  text TEXT,
  occurred_at INTEGER,
  target_url TEXT,
  target_text TEXT,
  target_author TEXT,
  raw TEXT NOT NULL CHECK (json_valid(raw)),
  created_at INTEGER NOT NULL,
  UNIQUE (lead_id, kind, external_id),
  CHECK (kind <> 'reaction' OR (text IS NULL AND occurred_at IS NULL)),
  CHECK ((target_url IS NULL) = (kind = 'post'))
) STRICT;
CREATE INDEX activities_feed ON activities (created_at);
CREATE INDEX activities_lead ON activities (lead_id, created_at);

CREATE TABLE settings (
  key TEXT PRIMARY KEY CHECK (key IN ('apify-token', 'launch-at-login')),
  value TEXT NOT NULL
) STRICT;
)sql"});

  // db_steps.cpp spares this rebuild when step 3 runs too, and finds it by building the same text
  // from keys.at_2. Both places have to name the same list.
  s.push_back({"0002_mcp_token", "-- The MCP server's token is kept as a setting.\n" + rebuild_settings(keys.at_2)});

  // The filter is needed for more than the deletion: the new table's CHECK allows two keys, so
  // copying a row with the third would fail the step. Since it drops rows, this rebuild is not
  // among the widenings that db_steps.cpp spares.
  s.push_back({"0003_no_mcp_token",
               "-- The socket needs no token any more: only the rows of the two remaining keys are copied,\n"
               "-- which deletes a saved token.\n" +
                   rebuild_settings(keys.at_1,
                                    "SELECT key, value FROM settings WHERE key IN ('apify-token', 'launch-at-login')")});

  // Numbering each lead's items leaves one row per lead to join, so the UPDATE never has to choose
  // between several. With pictures at created_at 10 and 11 the one at 11 wins; at equal times the
  // higher rowid does.
  s.push_back({"0004_lead_pictures", R"sql(
-- Leads show their profile picture. It is taken from the newest comment or reaction of the lead that
-- names one: both actors are asked about one profile, so their actor is always the lead. Posts are
-- left out, since a repost's author is someone else.
-- One pass over the activities; a lead without a picture keeps the new column's NULL. The pass reads
-- the table in its own order and sorts only the items that name a picture: walked through the index
-- of each lead's activities, every post would cost a look-up of its row.
ALTER TABLE leads ADD COLUMN picture_url TEXT;
UPDATE leads SET picture_url = newest.url
FROM (
  SELECT lead_id, url FROM (
    SELECT a.lead_id, json_extract(a.raw, '$.actor.picture.url') AS url,
      row_number() OVER (PARTITION BY a.lead_id ORDER BY a.created_at DESC, a.rowid DESC) AS n
    FROM activities a NOT INDEXED
    WHERE a.kind IN ('comment', 'reaction') AND json_extract(a.raw, '$.actor.picture.url') IS NOT NULL)
  WHERE n = 1) AS newest
WHERE newest.lead_id = leads.id;
)sql"});

  // Steps 5 and 7 each fill a column of the activities that have a target; an upgrade that runs both
  // fills the two in one pass, at 7, each activity once.
  const std::string target_picture = R"sql(coalesce(json_extract(raw, '$.post.author.avatar.url'),
                                     json_extract(raw, '$.post.author.picture.url')))sql";
  // The same expression goes into the fill of step 7 alone and into the joint fill, so both store
  // the same link for a row.
  const std::string target_author_url = without_query("json_extract(raw, '$.post.author.linkedinUrl')");
  const std::string fill_picture =
      format("UPDATE activities\nSET target_author_picture = {}\nWHERE target_url IS NOT NULL;\n", target_picture);
  const std::string fill_author_url =
      format("UPDATE activities SET target_author_url = {}\nWHERE target_url IS NOT NULL;\n", target_author_url);
  const std::string fill_target_authors =
      format("UPDATE activities SET target_author_picture = {}, target_author_url = {}\nWHERE target_url IS NOT NULL;\n",
             target_picture, target_author_url);
  // Only the fill is spared when step 7 runs too. The column is added in any case, because the
  // joint fill in step 7 writes to it.
  s.push_back({"0005_target_pictures",
               "\n-- The author of the post a comment or reaction was made on shows with their picture.\n"
               "ALTER TABLE activities ADD COLUMN target_author_picture TEXT;\n" +
                   fill_picture,
               {{fill_picture, {7}}}});

  // An activity has at most one proposal, and a proposal at most three choices, as positions run
  // from 1 to 3 and are unique within it. Queued and published proposals need both a text and a
  // time; published_at and error are set exactly when the status is published or failed, so they
  // change together with it. Deleting a proposal deletes its choices, but feedback that names it
  // blocks the delete while enforcement is on, until step 10 drops that column.
  s.push_back({"0006_proposals", R"sql(
-- What Claude proposes for an activity, its three choices, and what the user taught it about a lead.
CREATE TABLE proposals (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL UNIQUE REFERENCES activities (id),
  kind TEXT NOT NULL CHECK (kind IN ('comment', 'reply')),
  status TEXT NOT NULL DEFAULT 'writing'
    CHECK (status IN ('writing', 'proposed', 'declined', 'queued', 'published', 'failed')),
  text TEXT CHECK (length(text) > 0),
  scheduled_at INTEGER,
  published_at INTEGER,
  linkedin_urn TEXT,
  error TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK (status NOT IN ('queued', 'published') OR (text IS NOT NULL AND scheduled_at IS NOT NULL)),
  CHECK ((published_at IS NOT NULL) = (status = 'published')),
  CHECK ((error IS NOT NULL) = (status = 'failed'))
) STRICT;
CREATE INDEX proposals_status ON proposals (status, scheduled_at);

CREATE TABLE choices (
  id TEXT PRIMARY KEY,
  proposal_id TEXT NOT NULL REFERENCES proposals (id) ON DELETE CASCADE,
  position INTEGER NOT NULL CHECK (position BETWEEN 1 AND 3),
  text TEXT NOT NULL CHECK (length(text) > 0),
  reason TEXT NOT NULL,
  pick INTEGER NOT NULL CHECK (pick IN (0, 1)),
  UNIQUE (proposal_id, position)
) STRICT;
-- At most one pick per proposal.
CREATE UNIQUE INDEX choices_one_pick ON choices (proposal_id) WHERE pick = 1;

CREATE TABLE feedback (
  id TEXT PRIMARY KEY,
  lead_id TEXT NOT NULL REFERENCES leads (id),
  text TEXT NOT NULL CHECK (length(text) > 0),
  proposal_id TEXT REFERENCES proposals (id),
  created_at INTEGER NOT NULL
) STRICT;
CREATE INDEX feedback_lead ON feedback (lead_id, created_at);
)sql"});

  // When step 5 runs in the same upgrade, its fill was left out and this one is replaced by the
  // joint fill. A file that starts at version 5 or 6 already has its pictures, so only the links
  // are filled here.
  s.push_back({"0007_target_authors",
               "\n-- The author of the post a comment or reaction was made on links to their page, without the query\n"
               "-- the actors add.\n"
               "ALTER TABLE activities ADD COLUMN target_author_url TEXT;\n" +
                   fill_author_url,
               {{fill_author_url, {5}, fill_target_authors}}});

  // The fill and the index are spared separately for step 41. The ALTER TABLE is not, so seen_at
  // exists from this step on in every upgrade.
  s.push_back({"0008_seen",
               "\n-- The feed marks what is new to the user. Everything collected before counts as seen.\n"
               "ALTER TABLE activities ADD COLUMN seen_at INTEGER;\n" +
                   std::string(fill_seen) + std::string(index_unseen),
               {{std::string(fill_seen), {41}}, {std::string(index_unseen), {41}}}});

  // An upgrade that runs step 16 as well leaves the reactions out of its copy of the activities
  // rather than deleting them first.
  const std::string delete_reactions = "DELETE FROM activities WHERE kind = 'reaction';\n";
  // Enforcement is off while steps run, so a proposal that did point at a reaction would not stop
  // this delete; the key check after the steps would refuse the file instead. Step 16 holds the
  // other half of the sparing: its copy skips reactions when step 9 runs too.
  s.push_back({"0009_no_reactions",
               "\n-- Reactions are no longer collected, and no proposal answers one. The scrapes that collected "
               "them stay.\n" +
                   delete_reactions,
               {{delete_reactions, {16}}}});

  // The copy leaves out proposal_id, so what the feedback was given on is lost while the text and
  // its lead stay. The old index goes with the dropped table, and its name is then free for the
  // new one.
  s.push_back({"0010_feedback_by_lead", R"sql(
-- Feedback belongs to the lead, not to the proposal it was given on.
CREATE TABLE feedback_next (
  id TEXT PRIMARY KEY,
  lead_id TEXT NOT NULL REFERENCES leads (id),
  text TEXT NOT NULL CHECK (length(text) > 0),
  created_at INTEGER NOT NULL
) STRICT;
INSERT INTO feedback_next (id, lead_id, text, created_at) SELECT id, lead_id, text, created_at FROM feedback;
DROP TABLE feedback;
ALTER TABLE feedback_next RENAME TO feedback;
CREATE INDEX feedback_lead ON feedback (lead_id, created_at);
)sql"});

  // An untitled chat has a NULL title, since an empty one is refused. Messages go with their chat,
  // and the index serves reading one chat in order of time.
  s.push_back({"0011_chats", R"sql(
-- Chats with the agent, each one Claude Code session, and their messages.
CREATE TABLE chats (
  id TEXT PRIMARY KEY,
  title TEXT CHECK (length(title) > 0),
  session_id TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
) STRICT;
CREATE INDEX chats_latest ON chats (updated_at);

CREATE TABLE messages (
  id TEXT PRIMARY KEY,
  chat_id TEXT NOT NULL REFERENCES chats (id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('user', 'claude', 'error')),
  text TEXT NOT NULL CHECK (length(text) > 0),
  created_at INTEGER NOT NULL
) STRICT;
CREATE INDEX messages_chat ON messages (chat_id, created_at);
)sql"});

  // SQLite cannot change a CHECK in place, so allowing the role 'tool' takes a rebuild. No earlier
  // message has that role, so the copy leaves tool_input and tool_status NULL, just as the new
  // CHECKs demand. From here on a tool message needs both from its first insert, with 'running' as
  // a possible status.
  s.push_back({"0012_tool_messages", R"sql(
-- A chat shows the tools the agent called while answering, each as a message of its own.
CREATE TABLE messages_next (
  id TEXT PRIMARY KEY,
  chat_id TEXT NOT NULL REFERENCES chats (id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('user', 'claude', 'error', 'tool')),
  text TEXT NOT NULL CHECK (length(text) > 0),
  tool_input TEXT CHECK (json_valid(tool_input)),
  tool_status TEXT CHECK (tool_status IN ('running', 'done', 'failed')),
  created_at INTEGER NOT NULL,
  CHECK ((tool_input IS NOT NULL) = (role = 'tool')),
  CHECK ((tool_status IS NOT NULL) = (role = 'tool'))
) STRICT;
INSERT INTO messages_next (id, chat_id, role, text, created_at)
  SELECT id, chat_id, role, text, created_at FROM messages;
DROP TABLE messages;
ALTER TABLE messages_next RENAME TO messages;
CREATE INDEX messages_chat ON messages (chat_id, created_at);
)sql"});

  // The new column starts as NULL for the messages already stored, so no rebuild is needed.
  s.push_back({"0013_message_proposals", R"sql(
-- A message can carry the proposal it is about; a proposal deleted later leaves the message alone.
ALTER TABLE messages ADD COLUMN proposal_id TEXT REFERENCES proposals (id) ON DELETE SET NULL;
)sql"});

  // Copies every row, so the new list has to hold every key allowed before it. An upgrade that
  // also runs step 17 leaves this rebuild out.
  s.push_back({"0014_zezarir", "-- Comments go out through Zezarir, with the user's key and LinkedIn connection.\n" +
                                   rebuild_settings(keys.at_14)});

  // The CHECK permits a claim only while the status is 'queued'. An update that moves a claimed
  // proposal to published or failed therefore has to clear publishing_at in the same statement.
  s.push_back({"0015_publishing", R"sql(
-- The claim of the one sender of a queued proposal. A proposal still claimed when the application
-- starts is marked failed rather than sent again.
ALTER TABLE proposals ADD COLUMN publishing_at INTEGER CHECK (publishing_at IS NULL OR status = 'queued');
)sql"});

  // The rebuild comes before the UPDATE because the old table refuses a post with a target_url.
  // Setting text to NULL and target_text to text works in one statement, as both read the old row;
  // external_id 7001 gives a url ending in urn:li:activity:7001. With enforcement on, the DROP
  // would fail on activities that proposals refer to. Among the spared texts the swap of the whole
  // copy stands before the FROM line, which is a part of that copy: changed first, it would keep
  // the copy from being found.
  s.push_back({"0016_reposts", format(R"sql(
-- A post may have a target: a repost is the lead's post of someone else's post.
{2}DROP TABLE activities;
ALTER TABLE activities_next RENAME TO activities;
CREATE INDEX activities_feed ON activities (created_at);
CREATE INDEX activities_lead ON activities (lead_id, created_at);
{1}
-- Reposts stored before were posts with the reposted text as their own: point them at the post they
-- repost. Every expression reads the row as it was.
UPDATE activities SET
  url = 'https://www.linkedin.com/feed/update/urn:li:activity:' || external_id,
  text = NULL,
  target_url = json_extract(raw, '$.linkedinUrl'),
  target_text = text,
  target_author = json_extract(raw, '$.author.name'),
  target_author_picture = json_extract(raw, '$.author.avatar.url'),
  target_author_url = {0}
WHERE kind = 'post' AND json_extract(raw, '$.repostedBy') IS NOT NULL;
)sql",
                                      without_query("json_extract(raw, '$.author.linkedinUrl')"), index_unseen,
                                      activities_copy(true)),
               {{std::string(index_unseen), {41}},
                {activities_copy(true), {41}, activities_copy(false)},
                {"  FROM activities;\n", {9}, "  FROM activities WHERE kind IS NOT 'reaction';\n"}}});

  // Only the settings rebuild is spared, when step 18 runs too; the links table is made in any
  // case. A link is stored once per url and always names a file.
  s.push_back({"0017_knowledge", "-- The user's instructions and knowledge for the AI engine, and the links it reads.\n" +
                                     rebuild_settings(keys.at_17) + R"sql(
CREATE TABLE links (
  id TEXT PRIMARY KEY,
  url TEXT NOT NULL UNIQUE,
  title TEXT,
  file TEXT NOT NULL,
  fetched_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL
) STRICT;
)sql"});

  // The folder has to be copied out before the rebuild, which leaves its row behind. The key is
  // the table's primary key, so this gives at most one folder, and none when the setting was never
  // written.
  s.push_back({"0018_folders", format(R"sql(
-- The AI engine reads several of the user's own folders. The one folder kept as a setting becomes
-- the first of them.
CREATE TABLE folders (
  id TEXT PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL
) STRICT;
INSERT INTO folders (id, path, created_at)
  SELECT {}, value, {} FROM settings WHERE key = 'knowledge-folder';
)sql",
                                           new_id, now_ms) +
                                   rebuild_settings(keys.at_18,
                                                    "SELECT key, value FROM settings WHERE key <> 'knowledge-folder'")});

  // The definition comes from summary_column, so that the column can be written the same way
  // wherever a table is made with it.
  const std::string add_summary = format("ALTER TABLE activities ADD COLUMN {};\n", summary_column);
  // This entry names two steps, 16 and 41, where the other entries name one. A file already past
  // 16 does not copy its activities there, and still gets the column from this ALTER TABLE.
  s.push_back({"0019_summaries", "\n-- What a lead's post is about, written with its proposal.\n" + add_summary,
               {{add_summary, {16, 41}}}});

  // Each run has one row per source. The active leads cannot exceed the leads: 5 leads with 6
  // active is refused. A cost that is not known stays NULL rather than 0.
  s.push_back({"0020_usage", "-- What each source of a run cost, for the usage chart; budgets per source.\n" +
                                 rebuild_settings(keys.at_20) + R"sql(
CREATE TABLE usage (
  id TEXT PRIMARY KEY,
  run_id TEXT NOT NULL REFERENCES runs (id),
  source TEXT NOT NULL CHECK (source IN ('posts', 'comments', 'reactions')),
  leads INTEGER NOT NULL CHECK (leads >= 0),
  active INTEGER NOT NULL CHECK (active BETWEEN 0 AND leads),
  budget INTEGER NOT NULL CHECK (budget >= 0),
  returned INTEGER NOT NULL CHECK (returned >= 0),
  cost_usd REAL CHECK (cost_usd >= 0),
  created_at INTEGER NOT NULL,
  UNIQUE (run_id, source)
) STRICT;
CREATE INDEX usage_created ON usage (created_at);
)sql"});

  // A CHECK can name only columns that exist already, so the order matters: the rule that 'react'
  // needs a reaction stands on suggestion_reason, added after both. A 'comment' with the reaction
  // 'like' is refused, and so is 'react' without one. IS NOT treats NULL as a plain value, so
  // proposals without a suggestion pass. The pairs reaction with reacted_at and repost_urn with
  // reposted_at have to be written together.
  s.push_back({"0021_post_actions", R"sql(
-- Claude suggests an action on a post beside its comment, and the user reacts and reposts at once
-- through Zezarir.
ALTER TABLE proposals ADD COLUMN suggested_action TEXT
  CHECK (suggested_action IN ('react', 'repost', 'comment'));
ALTER TABLE proposals ADD COLUMN suggested_reaction TEXT
  CHECK (suggested_reaction IS NULL OR (suggested_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')
    AND suggested_action = 'react'));
ALTER TABLE proposals ADD COLUMN suggestion_reason TEXT
  CHECK ((suggestion_reason IS NULL) = (suggested_action IS NULL)
    AND (suggested_action IS NOT 'react' OR suggested_reaction IS NOT NULL));
ALTER TABLE proposals ADD COLUMN reaction TEXT
  CHECK (reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny'));
ALTER TABLE proposals ADD COLUMN reacted_at INTEGER CHECK ((reacted_at IS NULL) = (reaction IS NULL));
ALTER TABLE proposals ADD COLUMN reposted_at INTEGER;
ALTER TABLE proposals ADD COLUMN repost_urn TEXT CHECK ((repost_urn IS NULL) = (reposted_at IS NULL));
)sql"});

  // An empty text is refused, so a lead without a headline or location has to hold NULL. Step 30
  // filters its headlines for this reason.
  s.push_back({"0022_lead_details", R"sql(
-- The headline and location of a lead, as the page they were added from showed them.
ALTER TABLE leads ADD COLUMN headline TEXT CHECK (length(headline) > 0);
ALTER TABLE leads ADD COLUMN location TEXT CHECK (length(location) > 0);
)sql"});

  // When step 41 runs too, the whole change is left out, and only the SQL comment of this step
  // remains.
  s.push_back({"0023_seen_when_acted",
               "\n-- Acting on a proposal now marks its activity seen; do the same for what was acted on before.\n" +
                   std::string(seen_when_acted),
               {{std::string(seen_when_acted), {41}}}});

  // Unlike tool_input and tool_status, the output may be missing on a tool message, for instance
  // while the tool is still running.
  s.push_back({"0024_tool_output", R"sql(
-- What a tool returned, shown under its call.
ALTER TABLE messages ADD COLUMN tool_output TEXT CHECK (tool_output IS NULL OR role = 'tool');
)sql"});

  {
    // counted_at comes first because the CHECK of every count column below names it.
    std::string counts = R"sql(
-- A post's counts as its item gave them, taken again whenever a later run finds it.
ALTER TABLE activities ADD COLUMN counted_at INTEGER CHECK (counted_at IS NULL OR kind = 'post');
)sql";
    // Pairs the start of a column's name with the type that an item's reactions carry, so PRAISE
    // is counted in celebrate_count.
    const std::vector<std::pair<std::string_view, std::string_view>> kinds = {
        {"like", "LIKE"},       {"celebrate", "PRAISE"},     {"support", "APPRECIATION"},
        {"love", "EMPATHY"},    {"insightful", "INTEREST"},  {"funny", "ENTERTAINMENT"},
    };
    std::vector<std::string_view> columns = {"reaction_count", "comment_count", "share_count"};
    std::vector<std::string> kind_columns;
    // All names are made before any view of them is taken: growing this vector moves its strings,
    // and a view of a short one would then point at freed memory.
    for (const auto& [name, _] : kinds) kind_columns.push_back(format("{}_count", name));
    for (const auto& c : kind_columns) columns.push_back(c);
    // Adds nine columns, three totals and six kinds. Each is NULL exactly when counted_at is, so a
    // post has all its counts or none, and the posts already stored pass with every column NULL.
    for (const auto c : columns) {
      counts += format(
          "ALTER TABLE activities ADD COLUMN {0} INTEGER "
          "CHECK (({0} IS NULL) = (counted_at IS NULL) AND ({0} IS NULL OR {0} >= 0));\n",
          c);
    }
    // Because of those CHECKs counted_at and all nine counts have to be set by one UPDATE; filling
    // them one after another would fail at the first.
    counts += R"sql(
-- Filled for every post whose likes, comments and shares are all whole numbers of at least 0; each
-- reaction kind's count is the sum over the item's reactions of LinkedIn's name for that kind.
UPDATE activities SET
  counted_at = created_at,
  reaction_count = json_extract(raw, '$.engagement.likes'),
  comment_count = json_extract(raw, '$.engagement.comments'),
  share_count = json_extract(raw, '$.engagement.shares'))sql";
    // Adds one assignment for each kind, using the same index for the column and its type.
    // Reactions of [{"type":"LIKE","count":3}] give like_count 3 and 0 for the other five. The
    // coalesce supplies that 0: a sum over no rows is NULL, which the CHECK refuses once
    // counted_at is set.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      counts += format(
          ",\n  {} = (SELECT coalesce(sum(json_extract(r.value, '$.count')), 0)\n"
          "    FROM json_each(activities.raw, '$.engagement.reactions') r WHERE json_extract(r.value, '$.type') = '{}')",
          kind_columns[i], kinds[i].second);
    }
    // A missing number has a NULL json_type, so its row is skipped and keeps every count NULL; a
    // fraction or a text is skipped as well. Without the test for at least 0, one negative number
    // would break a CHECK and fail the step.
    counts += R"sql(
WHERE kind = 'post'
  AND json_type(raw, '$.engagement.likes') = 'integer' AND json_extract(raw, '$.engagement.likes') >= 0
  AND json_type(raw, '$.engagement.comments') = 'integer' AND json_extract(raw, '$.engagement.comments') >= 0
  AND json_type(raw, '$.engagement.shares') = 'integer' AND json_extract(raw, '$.engagement.shares') >= 0;
)sql";
    s.push_back({"0025_counts", counts});
  }

  // Built like the suggestion columns of step 21: the last column carries the rule that 'react'
  // needs a reaction, as it can name the two before it. A proposal holds one planned action at a
  // time, and only proposals of kind 'comment' can have one. The rebuild at the end is spared when
  // step 28 runs too.
  s.push_back({"0026_auto_actions", R"sql(
-- A reaction or repost the application makes on its own when auto-reacting or auto-reposting is on.
ALTER TABLE proposals ADD COLUMN planned_action TEXT
  CHECK (planned_action IS NULL OR (planned_action IN ('react', 'repost') AND kind = 'comment'));
ALTER TABLE proposals ADD COLUMN planned_reaction TEXT
  CHECK (planned_reaction IS NULL OR (planned_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')
    AND planned_action = 'react'));
ALTER TABLE proposals ADD COLUMN planned_at INTEGER
  CHECK ((planned_at IS NULL) = (planned_action IS NULL)
    AND (planned_action IS NOT 'react' OR planned_reaction IS NOT NULL));
)sql" + rebuild_settings(keys.at_26)});

  // Renaming a table leaves its indexes under their old names, so the index is dropped and made
  // again as notes_lead. The rows stay where they are.
  s.push_back({"0027_notes", R"sql(
-- Feedback is what the user teaches Claude about a lead: call it notes.
ALTER TABLE feedback RENAME TO notes;
DROP INDEX feedback_lead;
CREATE INDEX notes_lead ON notes (lead_id, created_at);
)sql"});

  // The proposal's id is the primary key, so a proposal has at most one transcript, which is
  // deleted with it. The body has to be valid JSON.
  s.push_back({"0028_transcripts", R"sql(
-- Everything about writing a proposal, in a table of its own because it can be large and nothing
-- else reads it.
CREATE TABLE transcripts (
  proposal_id TEXT PRIMARY KEY REFERENCES proposals (id) ON DELETE CASCADE,
  body TEXT NOT NULL CHECK (json_valid(body)),
  created_at INTEGER NOT NULL
) STRICT;
)sql" + rebuild_settings(keys.at_28)});

  // Spared when step 32 runs too, in the same way as the widening in step 2.
  s.push_back({"0029_auto_run", "-- The automatic runs can be turned off.\n" + rebuild_settings(keys.at_29)});

  // Items without a headline are filtered out before the numbering, so an older item that names
  // one beats a newer one that does not. Items without a time count as 0 and come last; created_at
  // settles ties. The trim turns a headline of only spaces, tabs or line breaks into an empty
  // text, which the filter drops and the CHECK of step 22 would refuse. IS NOT also reaches leads
  // whose headline is NULL, which <> would pass over, and leaves alone those that already have the
  // right one.
  s.push_back({"0030_headlines", R"sql(
-- A lead's headline follows the newest item of theirs that names one: their own post without a
-- target, or their comment. A lead without one keeps its headline.
UPDATE leads SET headline = latest.headline
FROM (
  SELECT lead_id, headline FROM (
    SELECT lead_id, headline,
      row_number() OVER (PARTITION BY lead_id ORDER BY coalesce(occurred_at, 0) DESC, created_at DESC) AS n
    FROM (
      SELECT a.lead_id, a.occurred_at, a.created_at,
        trim(coalesce(json_extract(a.raw, '$.author.info'), json_extract(a.raw, '$.actor.position')),
             char(32, 9, 10, 11, 12, 13)) AS headline
      FROM activities a
      WHERE (a.kind = 'post' AND a.target_url IS NULL) OR a.kind = 'comment')
    WHERE headline <> '')
  WHERE n = 1
) AS latest
WHERE latest.lead_id = leads.id AND leads.headline IS NOT latest.headline;
)sql"});
}

}  // namespace quorvel::db::step_sql
