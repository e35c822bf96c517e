// The numbered migration steps of quorvel.db, steps 31 to 58; the pattern they follow is in db_steps.cpp.

#include <string>
#include <vector>

#include "storage/step_sql.hpp"

namespace quorvel::db::step_sql {

// Appends one Step per migration to the vector, in rising number order, and runs no SQL itself:
// each entry holds a name, its SQL text and, for steps 41, 43 and 44, a list tying part of that
// text to another step. The order matters, since later steps read tables and columns that earlier
// ones create. Proposals are rebuilt again and again as their content moves out: 36 creates the
// tables engagements and schedules, 37 and 38 fill them, and 40 leaves a proposal with only the
// state of its writing. The SQL is partly literal and partly put together from shared helpers such
// as rebuild_settings, new_id and the view builders.
void add_steps_31_to_58(std::vector<Step>& s) {
  // Each settings rebuild below takes the key list of its own step (at_32, at_34 and so on). A key
  // added later belongs in a list for a new step; putting it in an older list would change what
  // that older step builds.
  const auto& keys = settings_keys();

  // SQLite cannot alter a CHECK in place, so the table is copied into proposals_next, dropped and
  // renamed, and its index made again because it went with the old table. Example: a "proposed"
  // row suggesting "react" with "love", planned as "react" at 900, gets suggested_action "none",
  // planned_reaction "love" and reaction_due_at 900. One suggesting and planning "repost" at 900
  // gets "like", planned_repost 1 and repost_due_at 900, with no reaction due. The DELETE must
  // come after the rename, because it looks for "none", a value that exists only once the rows are
  // converted.
  s.push_back({"0031_reactions", R"sql(
-- Every post's proposal carries a reaction and at most one thing more: an old suggestion to react
-- keeps its reaction and suggests nothing more; an old repost or comment keeps its action and reacts
-- with "like". Only a proposal still "proposed" takes the converted suggestion as what it will do.
CREATE TABLE proposals_next (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL UNIQUE REFERENCES activities (id),
  kind TEXT NOT NULL CHECK (kind IN ('comment', 'reply')),
  status TEXT NOT NULL DEFAULT 'writing'
    CHECK (status IN ('writing', 'proposed', 'declined', 'queued', 'published', 'failed')),
  error TEXT,
  suggested_reaction TEXT CHECK (suggested_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  suggested_action TEXT CHECK (suggested_action IN ('none', 'repost', 'comment')),
  suggestion_reason TEXT,
  planned_reaction TEXT CHECK (planned_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  planned_repost INTEGER NOT NULL DEFAULT 0 CHECK (planned_repost IN (0, 1)),
  reaction_due_at INTEGER CHECK (reaction_due_at IS NULL OR planned_reaction IS NOT NULL),
  repost_due_at INTEGER CHECK (repost_due_at IS NULL OR planned_repost = 1),
  text TEXT CHECK (length(text) > 0),
  scheduled_at INTEGER,
  published_at INTEGER,
  linkedin_urn TEXT,
  reaction TEXT CHECK (reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  reacted_at INTEGER,
  reposted_at INTEGER,
  repost_urn TEXT,
  publishing_at INTEGER CHECK (publishing_at IS NULL OR status IN ('proposed', 'queued')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK ((error IS NOT NULL) = (status = 'failed')),
  CHECK ((suggested_reaction IS NULL) = (suggested_action IS NULL)
    AND (suggested_action IS NULL) = (suggestion_reason IS NULL)),
  CHECK (kind = 'comment' OR (suggested_action IS NULL AND planned_reaction IS NULL AND planned_repost = 0)),
  CHECK ((text IS NULL) = (scheduled_at IS NULL)),
  CHECK ((published_at IS NULL) = (linkedin_urn IS NULL)),
  CHECK ((reaction IS NULL) = (reacted_at IS NULL)),
  CHECK ((reposted_at IS NULL) = (repost_urn IS NULL))
) STRICT;
INSERT INTO proposals_next (id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, planned_reaction, planned_repost, reaction_due_at, repost_due_at, text, scheduled_at,
    published_at, linkedin_urn, reaction, reacted_at, reposted_at, repost_urn, publishing_at, created_at, updated_at)
  SELECT id, activity_id, kind, status, error,
    CASE WHEN suggested_action = 'react' THEN suggested_reaction WHEN suggested_action IS NOT NULL THEN 'like' END,
    CASE WHEN suggested_action = 'react' THEN 'none' ELSE suggested_action END,
    suggestion_reason,
    CASE WHEN status = 'proposed' THEN
      CASE WHEN suggested_action = 'react' THEN suggested_reaction WHEN suggested_action IS NOT NULL THEN 'like' END
    END,
    CASE WHEN status = 'proposed' AND suggested_action = 'repost' THEN 1 ELSE 0 END,
    CASE WHEN status = 'proposed' AND suggested_action IS NOT NULL AND planned_action = 'react' THEN planned_at END,
    CASE WHEN status = 'proposed' AND suggested_action = 'repost' AND planned_action = 'repost' THEN planned_at END,
    text, scheduled_at, published_at, linkedin_urn, reaction, reacted_at, reposted_at, repost_urn,
    publishing_at, created_at, updated_at
  FROM proposals;
DROP TABLE proposals;
ALTER TABLE proposals_next RENAME TO proposals;
CREATE INDEX proposals_status ON proposals (status, scheduled_at);

-- Approving a proposal that suggests no comment would have sent a comment with its choices.
DELETE FROM choices WHERE proposal_id IN (
  SELECT id FROM proposals WHERE status = 'proposed' AND suggested_action IN ('none', 'repost'));
)sql"});

  // The SQL comment ends in a newline because the rebuild is joined straight onto it; without that
  // newline the first statement would become part of the comment.
  s.push_back({"0032_daily_limit", "-- The most proposals of one lead that go out a day.\n" + rebuild_settings(keys.at_32)});

  // UNIQUE compares the address as exact text, so two spellings of one profile address count as
  // two entries. The row holds an address and no lead id, so a profile can be listed without
  // having a row in leads.
  s.push_back({"0033_blocklist", R"sql(
-- Profiles the user never wants as leads.
CREATE TABLE blocklist (
  id TEXT PRIMARY KEY,
  linkedin_url TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL
) STRICT;
)sql"});

  // Changes the settings only: the table is rebuilt with the key list at_34, and the proposals
  // already stored are left as they are.
  s.push_back({"0034_scheduling", "-- Making things on LinkedIn through Zezarir can be turned off.\n" +
                                      rebuild_settings(keys.at_34)});

  // The backfill fits the new CHECKs because step 31 kept published_at with linkedin_urn, and
  // reposted_at with repost_urn, either both set or both NULL. From here a URN is required only
  // when "zezarir" made the comment or repost: a comment by "user" with published_at 500 and no
  // URN is accepted, while the same row by "zezarir" is refused. IS NOT treats NULL as an ordinary
  // value, so a row with no maker passes that test. Text may now also stand without scheduled_at,
  // but scheduled_at still needs a text.
  s.push_back({"0035_makers", R"sql(
-- Who made each part: the application through Zezarir, or the user by hand. Everything made before
-- went through Zezarir.
CREATE TABLE proposals_next (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL UNIQUE REFERENCES activities (id),
  kind TEXT NOT NULL CHECK (kind IN ('comment', 'reply')),
  status TEXT NOT NULL DEFAULT 'writing'
    CHECK (status IN ('writing', 'proposed', 'declined', 'queued', 'published', 'failed')),
  error TEXT,
  suggested_reaction TEXT CHECK (suggested_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  suggested_action TEXT CHECK (suggested_action IN ('none', 'repost', 'comment')),
  suggestion_reason TEXT,
  planned_reaction TEXT CHECK (planned_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  planned_repost INTEGER NOT NULL DEFAULT 0 CHECK (planned_repost IN (0, 1)),
  reaction_due_at INTEGER CHECK (reaction_due_at IS NULL OR planned_reaction IS NOT NULL),
  repost_due_at INTEGER CHECK (repost_due_at IS NULL OR planned_repost = 1),
  text TEXT CHECK (length(text) > 0),
  scheduled_at INTEGER,
  published_at INTEGER,
  linkedin_urn TEXT,
  commented_by TEXT CHECK (commented_by IN ('zezarir', 'user')),
  reaction TEXT CHECK (reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  reacted_at INTEGER,
  reacted_by TEXT CHECK (reacted_by IN ('zezarir', 'user')),
  reposted_at INTEGER,
  repost_urn TEXT,
  reposted_by TEXT CHECK (reposted_by IN ('zezarir', 'user')),
  publishing_at INTEGER CHECK (publishing_at IS NULL OR status IN ('proposed', 'queued')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK ((error IS NOT NULL) = (status = 'failed')),
  CHECK ((suggested_reaction IS NULL) = (suggested_action IS NULL)
    AND (suggested_action IS NULL) = (suggestion_reason IS NULL)),
  CHECK (kind = 'comment' OR (suggested_action IS NULL AND planned_reaction IS NULL AND planned_repost = 0)),
  CHECK (scheduled_at IS NULL OR text IS NOT NULL),
  CHECK (published_at IS NULL OR text IS NOT NULL),
  CHECK ((published_at IS NULL) = (commented_by IS NULL)),
  CHECK (linkedin_urn IS NULL OR published_at IS NOT NULL),
  CHECK (commented_by IS NOT 'zezarir' OR linkedin_urn IS NOT NULL),
  CHECK ((reaction IS NULL) = (reacted_at IS NULL) AND (reacted_at IS NULL) = (reacted_by IS NULL)),
  CHECK ((reposted_at IS NULL) = (reposted_by IS NULL)),
  CHECK (repost_urn IS NULL OR reposted_at IS NOT NULL),
  CHECK (reposted_by IS NOT 'zezarir' OR repost_urn IS NOT NULL)
) STRICT;
INSERT INTO proposals_next (id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, planned_reaction, planned_repost, reaction_due_at, repost_due_at, text, scheduled_at,
    published_at, linkedin_urn, commented_by, reaction, reacted_at, reacted_by, reposted_at, repost_urn,
    reposted_by, publishing_at, created_at, updated_at)
  SELECT id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, planned_reaction, planned_repost, reaction_due_at, repost_due_at, text, scheduled_at,
    published_at, linkedin_urn, CASE WHEN published_at IS NOT NULL THEN 'zezarir' END,
    reaction, reacted_at, CASE WHEN reacted_at IS NOT NULL THEN 'zezarir' END,
    reposted_at, repost_urn, CASE WHEN reposted_at IS NOT NULL THEN 'zezarir' END,
    publishing_at, created_at, updated_at
  FROM proposals;
DROP TABLE proposals;
ALTER TABLE proposals_next RENAME TO proposals;
CREATE INDEX proposals_status ON proposals (status, scheduled_at);
)sql"});

  // The CHECKs tie status to its data: engagement_id is set exactly when a schedule is "done" and
  // error exactly when it is "failed", so status and the matching column have to change in one
  // UPDATE. The partial unique index counts only "scheduled" and "sending" rows. While a comment
  // of a proposal is "sending", a second comment schedule for it is refused; once the first is
  // "failed", "cancelled" or "done", a new one is accepted. Reaction and text follow part in both
  // tables: a reaction has only the first, a comment only the second, a repost neither.
  s.push_back({"0036_schedules", R"sql(
-- What was done on LinkedIn (engagements) and what is to be sent through Zezarir (schedules), each a
-- table of its own. Empty for now: the next steps move the proposals' parts into them.
CREATE TABLE engagements (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL REFERENCES activities (id),
  part TEXT NOT NULL CHECK (part IN ('reaction', 'repost', 'comment')),
  reaction TEXT CHECK (reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  text TEXT CHECK (length(text) > 0),
  linkedin_urn TEXT,
  source TEXT NOT NULL CHECK (source IN ('schedule', 'extension', 'claude', 'manual')),
  made_at INTEGER NOT NULL,
  undone_at INTEGER CHECK (undone_at IS NULL OR part = 'reaction'),
  created_at INTEGER NOT NULL,
  CHECK ((reaction IS NOT NULL) = (part = 'reaction')),
  CHECK ((text IS NOT NULL) = (part = 'comment')),
  CHECK (source <> 'schedule' OR linkedin_urn IS NOT NULL)
) STRICT;
CREATE INDEX engagements_activity ON engagements (activity_id, part, made_at);

-- "sending" is the claim of the one sender of a part, so a part cannot go out twice.
CREATE TABLE schedules (
  id TEXT PRIMARY KEY,
  proposal_id TEXT NOT NULL REFERENCES proposals (id),
  part TEXT NOT NULL CHECK (part IN ('reaction', 'repost', 'comment')),
  reaction TEXT CHECK (reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  text TEXT CHECK (length(text) > 0),
  due_at INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'scheduled' CHECK (status IN ('scheduled', 'sending', 'done', 'failed', 'cancelled')),
  engagement_id TEXT UNIQUE REFERENCES engagements (id),
  error TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK ((reaction IS NOT NULL) = (part = 'reaction')),
  CHECK ((text IS NOT NULL) = (part = 'comment')),
  CHECK ((engagement_id IS NOT NULL) = (status = 'done')),
  CHECK ((error IS NOT NULL) = (status = 'failed'))
) STRICT;
-- At most one part of each kind waiting to go out per proposal.
CREATE UNIQUE INDEX schedules_open ON schedules (proposal_id, part) WHERE status IN ('scheduled', 'sending');
CREATE INDEX schedules_due ON schedules (status, due_at);
CREATE INDEX schedules_proposal ON schedules (proposal_id, created_at);
)sql"});

  // The engagements are written first, because the rebuilt proposals no longer have the columns
  // they are read from. One proposal can give up to three rows, one per part made; ORDER BY rowid
  // keeps the old order within each part, and step 38 uses that order to break ties. A text
  // becomes NULL only if the user commented and nothing was scheduled: with scheduled_at 900 it
  // stays, since the CHECK needs it and step 38 copies it into a schedule. {0} is the id
  // expression, used in all three inserts, and {1} the view, created last so that it is built on
  // the renamed table.
  s.push_back({"0037_engagements", format(R"sql(
-- Moves what was done from the proposals to the engagements. A reaction made through Zezarir comes
-- back without a URN, so only reposts and comments from a schedule need one.
DROP TABLE engagements;
CREATE TABLE engagements (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL REFERENCES activities (id),
  part TEXT NOT NULL CHECK (part IN ('reaction', 'repost', 'comment')),
  reaction TEXT CHECK (reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  text TEXT CHECK (length(text) > 0),
  linkedin_urn TEXT,
  source TEXT NOT NULL CHECK (source IN ('schedule', 'extension', 'claude', 'manual')),
  made_at INTEGER NOT NULL,
  undone_at INTEGER CHECK (undone_at IS NULL OR part = 'reaction'),
  created_at INTEGER NOT NULL,
  CHECK ((reaction IS NOT NULL) = (part = 'reaction')),
  CHECK ((text IS NOT NULL) = (part = 'comment')),
  CHECK (source <> 'schedule' OR part = 'reaction' OR linkedin_urn IS NOT NULL)
) STRICT;
CREATE INDEX engagements_activity ON engagements (activity_id, part, made_at);

INSERT INTO engagements (id, activity_id, part, reaction, text, linkedin_urn, source, made_at, created_at)
  SELECT {0}, activity_id, 'reaction', reaction, NULL, NULL,
    CASE reacted_by WHEN 'zezarir' THEN 'schedule' ELSE 'extension' END, reacted_at, updated_at
  FROM proposals WHERE reacted_at IS NOT NULL ORDER BY rowid;
INSERT INTO engagements (id, activity_id, part, reaction, text, linkedin_urn, source, made_at, created_at)
  SELECT {0}, activity_id, 'repost', NULL, NULL, repost_urn,
    CASE reposted_by WHEN 'zezarir' THEN 'schedule' ELSE 'extension' END, reposted_at, updated_at
  FROM proposals WHERE reposted_at IS NOT NULL ORDER BY rowid;
INSERT INTO engagements (id, activity_id, part, reaction, text, linkedin_urn, source, made_at, created_at)
  SELECT {0}, activity_id, 'comment', NULL, text, linkedin_urn,
    CASE commented_by WHEN 'zezarir' THEN 'schedule' ELSE 'extension' END, published_at, updated_at
  FROM proposals WHERE published_at IS NOT NULL ORDER BY rowid;

-- A comment made by hand while in review keeps its text in its engagement only.
CREATE TABLE proposals_next (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL UNIQUE REFERENCES activities (id),
  kind TEXT NOT NULL CHECK (kind IN ('comment', 'reply')),
  status TEXT NOT NULL DEFAULT 'writing'
    CHECK (status IN ('writing', 'proposed', 'declined', 'queued', 'published', 'failed')),
  error TEXT,
  suggested_reaction TEXT CHECK (suggested_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  suggested_action TEXT CHECK (suggested_action IN ('none', 'repost', 'comment')),
  suggestion_reason TEXT,
  planned_reaction TEXT CHECK (planned_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  planned_repost INTEGER NOT NULL DEFAULT 0 CHECK (planned_repost IN (0, 1)),
  reaction_due_at INTEGER CHECK (reaction_due_at IS NULL OR planned_reaction IS NOT NULL),
  repost_due_at INTEGER CHECK (repost_due_at IS NULL OR planned_repost = 1),
  text TEXT CHECK (length(text) > 0),
  scheduled_at INTEGER CHECK (scheduled_at IS NULL OR text IS NOT NULL),
  publishing_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK ((error IS NOT NULL) = (status = 'failed')),
  CHECK ((suggested_reaction IS NULL) = (suggested_action IS NULL)
    AND (suggested_action IS NULL) = (suggestion_reason IS NULL)),
  CHECK (kind = 'comment' OR (suggested_action IS NULL AND planned_reaction IS NULL AND planned_repost = 0))
) STRICT;
INSERT INTO proposals_next (id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, planned_reaction, planned_repost, reaction_due_at, repost_due_at, text, scheduled_at,
    publishing_at, created_at, updated_at)
  SELECT id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, planned_reaction, planned_repost, reaction_due_at, repost_due_at,
    CASE WHEN scheduled_at IS NULL AND commented_by = 'user' THEN NULL ELSE text END, scheduled_at,
    publishing_at, created_at, updated_at
  FROM proposals ORDER BY rowid;
DROP TABLE proposals;
ALTER TABLE proposals_next RENAME TO proposals;
CREATE INDEX proposals_status ON proposals (status, scheduled_at);
{1}
)sql",
                                               new_id, engaged_view_1())});

  // Schedules are filled before the rebuild, which drops the due times they come from. For a text
  // with scheduled_at 900, a comment engagement from "schedule" gives "done" with its id, one from
  // "extension" gives "cancelled" without an id, and none gives "scheduled". The LIMIT 1 subquery
  // keeps the join to one row, so a proposal never gets two comment schedules. The view is dropped
  // before the table, since SQLite can refuse the rename while a view names a missing table, and
  // is made again at the end in its second form. Proposal ids are copied unchanged because the
  // schedules refer to them.
  s.push_back({"0038_schedules_filled", format(R"sql(
-- Moves what is to be sent from the proposals to the schedules. A comment schedule follows the first
-- comment made on the activity: done when a schedule made it, cancelled when the user made it some
-- other way, still scheduled when none was made (a failed proposal included, which retrying sends).
-- publishing_at moves nowhere: nothing is sent while the application is closed.
INSERT INTO schedules (id, proposal_id, part, reaction, text, due_at, status, engagement_id, error, created_at, updated_at)
  SELECT {0}, id, 'reaction', planned_reaction, NULL, reaction_due_at, 'scheduled', NULL, NULL, updated_at, updated_at
  FROM proposals WHERE reaction_due_at IS NOT NULL ORDER BY rowid;
INSERT INTO schedules (id, proposal_id, part, reaction, text, due_at, status, engagement_id, error, created_at, updated_at)
  SELECT {0}, id, 'repost', NULL, NULL, repost_due_at, 'scheduled', NULL, NULL, updated_at, updated_at
  FROM proposals WHERE repost_due_at IS NOT NULL ORDER BY rowid;
INSERT INTO schedules (id, proposal_id, part, reaction, text, due_at, status, engagement_id, error, created_at, updated_at)
  SELECT {0}, p.id, 'comment', NULL, p.text, p.scheduled_at,
    CASE WHEN e.id IS NULL THEN 'scheduled' WHEN e.source = 'schedule' THEN 'done' ELSE 'cancelled' END,
    CASE WHEN e.source = 'schedule' THEN e.id END,
    NULL, p.updated_at, p.updated_at
  FROM proposals p
  LEFT JOIN engagements e ON e.id = (
    SELECT x.id FROM engagements x WHERE x.activity_id = p.activity_id AND x.part = 'comment'
    ORDER BY x.made_at, x.rowid LIMIT 1)
  WHERE p.text IS NOT NULL AND p.scheduled_at IS NOT NULL
  ORDER BY p.rowid;

DROP VIEW proposals_engaged_view;
CREATE TABLE proposals_next (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL UNIQUE REFERENCES activities (id),
  kind TEXT NOT NULL CHECK (kind IN ('comment', 'reply')),
  status TEXT NOT NULL DEFAULT 'writing'
    CHECK (status IN ('writing', 'proposed', 'declined', 'queued', 'published', 'failed')),
  error TEXT,
  suggested_reaction TEXT CHECK (suggested_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  suggested_action TEXT CHECK (suggested_action IN ('none', 'repost', 'comment')),
  suggestion_reason TEXT,
  planned_reaction TEXT CHECK (planned_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  planned_repost INTEGER NOT NULL DEFAULT 0 CHECK (planned_repost IN (0, 1)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK ((error IS NOT NULL) = (status = 'failed')),
  CHECK ((suggested_reaction IS NULL) = (suggested_action IS NULL)
    AND (suggested_action IS NULL) = (suggestion_reason IS NULL)),
  CHECK (kind = 'comment' OR (suggested_action IS NULL AND planned_reaction IS NULL AND planned_repost = 0))
) STRICT;
INSERT INTO proposals_next (id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, planned_reaction, planned_repost, created_at, updated_at)
  SELECT id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, planned_reaction, planned_repost, created_at, updated_at
  FROM proposals ORDER BY rowid;
DROP TABLE proposals;
ALTER TABLE proposals_next RENAME TO proposals;
CREATE INDEX proposals_status ON proposals (status, created_at);
{1}
)sql",
                                                  new_id, engaged_view_2())});

  // The proposal's updated_at stands in for the moment the user decided: a "declined" one last
  // updated at 700 gives done_at 700, while "proposed", "queued" and the rest leave it NULL. The
  // subquery finds one row at most, because activity_id is unique in proposals. The partial index
  // holds only activities with no done_at, so a query has to ask for that condition to make use of
  // it.
  s.push_back({"0039_done", R"sql(
-- An activity is done once the user engaged with it or chose not to; a queued one is not, since what
-- it schedules is still to come.
ALTER TABLE activities ADD COLUMN done_at INTEGER;
-- Led by the proposals, which are far fewer than the activities: only their activities are looked at.
UPDATE activities SET done_at = (SELECT p.updated_at FROM proposals p WHERE p.activity_id = activities.id)
WHERE id IN (SELECT p.activity_id FROM proposals p WHERE p.status IN ('declined', 'published'));
CREATE INDEX activities_to_review ON activities (occurred_at) WHERE done_at IS NULL;
)sql"});

  // "proposed", "declined", "queued" and "published" all become "written". A "failed" row stays
  // failed only if it has no schedule of any status, which is why this has to follow step 38,
  // where failed proposals with a due text got theirs. The error is kept only for rows that stay
  // failed, otherwise the CHECK pairing error with status would stop the copy. The planned_
  // columns are not carried over, and proposals_engaged_view is dropped without being made again.
  s.push_back({"0040_written", R"sql(
-- A proposal says only where writing it stands: what the user chose to send is in the schedules. A
-- failed proposal with a schedule failed in the sending, not in the writing, so it counts as written.
DROP VIEW proposals_engaged_view;
CREATE TABLE proposals_next (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL UNIQUE REFERENCES activities (id),
  kind TEXT NOT NULL CHECK (kind IN ('comment', 'reply')),
  status TEXT NOT NULL DEFAULT 'writing' CHECK (status IN ('writing', 'written', 'failed')),
  error TEXT,
  suggested_reaction TEXT CHECK (suggested_reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny')),
  suggested_action TEXT CHECK (suggested_action IN ('none', 'repost', 'comment')),
  suggestion_reason TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK ((error IS NOT NULL) = (status = 'failed')),
  CHECK ((suggested_reaction IS NULL) = (suggested_action IS NULL)
    AND (suggested_action IS NULL) = (suggestion_reason IS NULL)),
  CHECK (kind = 'comment' OR suggested_action IS NULL)
) STRICT;
INSERT INTO proposals_next (id, activity_id, kind, status, error, suggested_reaction, suggested_action,
    suggestion_reason, created_at, updated_at)
  SELECT id, activity_id, kind, status_now, CASE WHEN status_now = 'failed' THEN error END,
    suggested_reaction, suggested_action, suggestion_reason, created_at, updated_at
  FROM (
    SELECT p.*,
      CASE
        WHEN p.status = 'writing' THEN 'writing'
        WHEN p.status = 'failed' AND NOT EXISTS (SELECT 1 FROM schedules x WHERE x.proposal_id = p.id) THEN 'failed'
        ELSE 'written'
      END AS status_now
    FROM proposals p ORDER BY p.rowid);
DROP TABLE proposals;
ALTER TABLE proposals_next RENAME TO proposals;
CREATE INDEX proposals_status ON proposals (status, created_at);
)sql"});

  // RENAME COLUMN also rewrites the condition of the index activities_to_review, so that index
  // needs no rebuild. The two drop texts appear both in the SQL and in the list that ties them to
  // step 16. Use the same constants in both places, so that the listed text stays exactly the text
  // in the step.
  s.push_back({"0041_settled",
               "\n-- \"Done\" becomes \"settled\", and the feed no longer tells new from seen.\n"
               "ALTER TABLE activities RENAME COLUMN done_at TO settled_at;\n" +
                   std::string(drop_unseen) + std::string(drop_seen),
               {{std::string(drop_unseen), {16}}, {std::string(drop_seen), {16}}}});

  // A settings rebuild with the key list at_42; the engine's model and effort are stored as
  // settings, so no other table changes.
  s.push_back({"0042_model", "-- The Claude model and effort the AI engine answers with.\n" + rebuild_settings(keys.at_42)});

  // Steps 43 and 44 each pass over the posts for an id in their items; an upgrade that runs both
  // writes the two ids in one pass, at 44, each post once.
  const std::string share_id = R"sql(CASE
    WHEN json_extract(raw, '$.shareUrn') LIKE 'urn:li:share:%' THEN substr(json_extract(raw, '$.shareUrn'), 14)
    WHEN json_extract(raw, '$.shareUrn') LIKE 'urn:li:ugcPost:%' THEN substr(json_extract(raw, '$.shareUrn'), 16)
  END)sql";
  // share_id cuts off the prefix by length: "urn:li:share:" has 13 characters, so the id starts at
  // 14, and "urn:li:ugcPost:" has 15, so it starts at 16. For example "urn:li:share:123" gives
  // "123". A text of some other form gives NULL. The json_valid test is there because SQLite's
  // JSON functions raise an error on malformed JSON, and that would fail the whole step.
  const std::string fill_share = format(R"sql(UPDATE activities SET share_id =
  {}
WHERE kind = 'post' AND json_valid(raw) AND json_type(raw, '$.shareUrn') = 'text';
)sql",
                                        share_id);
  // The CAST gives text whichever way the item holds the id: the number 7100 and the string "7100"
  // both become "7100". A missing id and a JSON null both read as NULL, so the WHERE leaves those
  // rows untouched.
  const std::string fill_thread = R"sql(UPDATE activities SET thread_id = CAST(json_extract(raw, '$.engagement.id') AS TEXT)
WHERE kind = 'post' AND json_valid(raw) AND json_extract(raw, '$.engagement.id') IS NOT NULL;
)sql";
  // Has to give the same result as fill_share followed by fill_thread, so a change to either
  // belongs here too. The OR lets in a post that has just one of the ids, and the CASE repeats the
  // text test that fill_share has in its WHERE. A post with engagement id 7100 and no shareUrn
  // therefore gets thread_id "7100" and a NULL share_id.
  const std::string fill_both = format(R"sql(UPDATE activities SET
  share_id = CASE WHEN json_type(raw, '$.shareUrn') = 'text' THEN {} END,
  thread_id = CAST(json_extract(raw, '$.engagement.id') AS TEXT)
WHERE kind = 'post' AND json_valid(raw)
  AND (json_type(raw, '$.shareUrn') = 'text' OR json_extract(raw, '$.engagement.id') IS NOT NULL);
)sql",
                                       share_id);
  // The entry after the SQL names fill_share and step 44: when both steps run in one upgrade, this
  // one leaves the fill out and only adds the column and index, and step 44 writes the ids. The
  // same string is used in the SQL and in the entry. The index is partial, so activities without a
  // share id take no room in it.
  s.push_back({"0043_share_ids", R"sql(
-- LinkedIn's pages sometimes name a post by its share id instead of its activity id.
ALTER TABLE activities ADD COLUMN share_id TEXT;
)sql" + fill_share + R"sql(CREATE INDEX activities_share ON activities (share_id) WHERE share_id IS NOT NULL;
)sql",
               {{fill_share, {44}}}});

  // The third value in the entry is the replacement: when step 43 runs in the same upgrade,
  // fill_both takes the place of fill_thread. It also writes share_id, a column that exists by
  // then because step 43 has added it. A database already past step 43 gets fill_thread alone, and
  // its share ids are not written a second time.
  s.push_back({"0044_thread_ids", R"sql(
-- The activity id that a post's reactions and comments go to: the post, or the post a repost reposts.
-- An item may give it as a number, which the text column would refuse.
ALTER TABLE activities ADD COLUMN thread_id TEXT;
-- The new column is NULL in every row: only the rows that have an id are written.
)sql" + fill_thread + R"sql(CREATE INDEX activities_thread ON activities (thread_id) WHERE thread_id IS NOT NULL;
)sql",
               {{fill_thread, {43}, fill_both}}});

  // NOCASE folds only the ASCII letters, so names that differ in the case of an accented letter
  // still count as two. Deleting a tag or an activity removes the links between them and leaves
  // the other side in place, as long as foreign keys are enforced. The primary key of
  // activity_tags leads with activity_id, so finding the activities of one tag needs the extra
  // index. Existing activities get a NULL importance, which the CHECK lets through.
  s.push_back({"0045_tags", "-- Importance levels described by the user, and tags Claude attaches to activities.\n" +
                                rebuild_settings(keys.at_45) + R"sql(
ALTER TABLE activities ADD COLUMN importance TEXT CHECK (importance IN ('high', 'medium', 'low'));

-- NOCASE, so "job post" cannot sit beside "Job post".
CREATE TABLE tags (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(name) > 0),
  description TEXT NOT NULL CHECK (length(description) > 0),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
) STRICT;

CREATE TABLE activity_tags (
  activity_id TEXT NOT NULL REFERENCES activities (id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
  PRIMARY KEY (activity_id, tag_id)
) STRICT;
CREATE INDEX activity_tags_tag ON activity_tags (tag_id);
)sql"});

  // A reply must have both a text and a URN, and a reaction must have neither. The kind of
  // reaction may be NULL, for a reaction whose kind is not known, but a reply can never carry one.
  // The reaction index is on the expression coalesce(by_url, by_name), so an upsert has to name
  // that same expression and the same WHERE to match it. Its key changes with what is known: a row
  // with a profile address is keyed by the address, one without by the name.
  s.push_back({"0046_responses", R"sql(
-- What people did in answer to the user's comments, as LinkedIn's notifications tell it.
CREATE TABLE responses (
  id TEXT PRIMARY KEY,
  engagement_id TEXT NOT NULL REFERENCES engagements (id) ON DELETE CASCADE,
  part TEXT NOT NULL CHECK (part IN ('reaction', 'reply')),
  reaction TEXT CHECK (reaction IS NULL
    OR (reaction IN ('like', 'celebrate', 'support', 'love', 'insightful', 'funny') AND part = 'reaction')),
  text TEXT CHECK (length(text) > 0),
  linkedin_urn TEXT,
  by_name TEXT NOT NULL CHECK (length(by_name) > 0),
  by_url TEXT,
  made_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  CHECK ((text IS NOT NULL) = (part = 'reply')),
  CHECK ((linkedin_urn IS NOT NULL) = (part = 'reply'))
) STRICT;
-- A reply is recorded once, by its URN.
CREATE UNIQUE INDEX responses_reply ON responses (engagement_id, linkedin_urn) WHERE part = 'reply';
-- A person reacts once to a comment; people are told apart by their profile, else by their name.
CREATE UNIQUE INDEX responses_reaction ON responses (engagement_id, coalesce(by_url, by_name)) WHERE part = 'reaction';
)sql"});

  // Nothing here is unique besides the id, so the code that inserts views has to recognize one it
  // has already stored. lead_id has no cascade: with foreign keys enforced, a lead with views
  // cannot be deleted before its views. The headline may be NULL but not empty, because a CHECK
  // passes on NULL and fails on a length of 0.
  s.push_back({"0047_profile_views", R"sql(
-- The leads who viewed the user's profile, one row per view.
CREATE TABLE profile_views (
  id TEXT PRIMARY KEY,
  lead_id TEXT NOT NULL REFERENCES leads (id),
  viewed_at INTEGER NOT NULL,
  precision INTEGER NOT NULL CHECK (precision > 0),
  headline TEXT CHECK (length(headline) > 0),
  created_at INTEGER NOT NULL
) STRICT;
CREATE INDEX profile_views_lead ON profile_views (lead_id, viewed_at);
)sql"});

  // The pair of message and position is unique, so two images of one message cannot share a place;
  // the numbers may have gaps. The cascade removes the images with their message only while
  // foreign keys are enforced. A media type outside the four listed is refused on insert.
  s.push_back({"0048_message_images", R"sql(
-- The images sent with a chat message, kept in the database so they go with their message.
CREATE TABLE message_images (
  id TEXT PRIMARY KEY,
  message_id TEXT NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
  position INTEGER NOT NULL CHECK (position >= 0),
  media_type TEXT NOT NULL CHECK (media_type IN ('image/jpeg', 'image/png', 'image/gif', 'image/webp')),
  data BLOB NOT NULL CHECK (length(data) > 0),
  UNIQUE (message_id, position)
) STRICT;
)sql"});

  // page_title is added first because the CHECK on page_url names it. That CHECK holds for the
  // whole row: title and address are both set or both NULL, so they have to be written in one
  // statement. Messages from before this step have NULL in both and pass.
  s.push_back({"0049_message_pages", R"sql(
-- The page a user's message carried from the browser extension's panel.
ALTER TABLE messages ADD COLUMN page_title TEXT;
ALTER TABLE messages ADD COLUMN page_url TEXT CHECK ((page_url IS NULL) = (page_title IS NULL));
)sql"});

  // cost_usd may be NULL, which keeps a charge that is not known apart from a charge of 0; a sum
  // over the column skips the NULLs. details is a 0 or 1 flag, while posts, comments and returned
  // are counts that may be 0 but not negative.
  s.push_back({"0050_researches", R"sql(
-- Research on a profile: what was asked and what Apify charged, so the usage chart counts it.
CREATE TABLE researches (
  id TEXT PRIMARY KEY,
  profile_url TEXT NOT NULL CHECK (length(profile_url) > 0),
  details INTEGER NOT NULL CHECK (details IN (0, 1)),
  posts INTEGER NOT NULL CHECK (posts >= 0),
  comments INTEGER NOT NULL CHECK (comments >= 0),
  returned INTEGER NOT NULL CHECK (returned >= 0),
  cost_usd REAL CHECK (cost_usd >= 0),
  created_at INTEGER NOT NULL
) STRICT;
CREATE INDEX researches_created ON researches (created_at);
)sql"});

  // The GLOB asks for a digit right after a colon: "urn:li:activity:712" passes and
  // "urn:li:activity:abc" does not. The CASE around media checks json_valid first because
  // json_type raises an error on malformed JSON; this way bad text simply fails the CHECK. The urn
  // is unique, so saving the same post again has to update its row. posted_at and precision are
  // set together or not at all, and unknown counts are NULL rather than 0.
  s.push_back({"0051_refs", R"sql(
-- Posts the user saved as references, as the extension's panel showed them.
CREATE TABLE refs (
  id TEXT PRIMARY KEY,
  urn TEXT NOT NULL UNIQUE CHECK (urn GLOB 'urn:li:*:[0-9]*'),
  url TEXT NOT NULL CHECK (length(url) > 0),
  author_name TEXT CHECK (length(author_name) > 0),
  author_url TEXT CHECK (length(author_url) > 0),
  author_picture_url TEXT CHECK (length(author_picture_url) > 0),
  author_headline TEXT CHECK (length(author_headline) > 0),
  context TEXT CHECK (length(context) > 0),
  text TEXT CHECK (length(text) > 0),
  media TEXT NOT NULL DEFAULT '[]' CHECK (CASE WHEN json_valid(media) THEN json_type(media) = 'array' ELSE 0 END),
  reactions INTEGER CHECK (reactions >= 0),
  comments INTEGER CHECK (comments >= 0),
  reposts INTEGER CHECK (reposts >= 0),
  posted_at INTEGER,
  precision INTEGER CHECK (precision > 0),
  page_url TEXT NOT NULL CHECK (length(page_url) > 0),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK ((posted_at IS NULL) = (precision IS NULL))
) STRICT;
CREATE INDEX refs_created ON refs (created_at);
)sql"});

  // Clearing a note means writing NULL, since the CHECK refuses an empty string.
  s.push_back({"0052_ref_notes", R"sql(
-- The user's own note on a saved post.
ALTER TABLE refs ADD COLUMN note TEXT CHECK (length(note) > 0);
)sql"});

  // SQLite cannot add a column that is UNIQUE, so the rule for priority sits in an index of its
  // own; tags without a priority are outside it. Uniqueness is checked row by row as an UPDATE
  // runs, so swapping the tags at 1 and 2 takes a step in between, such as setting one to NULL
  // first. looked_up_at and cost_usd start as NULL for existing rows, meaning not recorded.
  s.push_back({"0053_checks", "-- Tag priorities, when a lead's posts were last looked up, a scrape's own cost, and\n"
                              "-- the daily budget in cents.\n" +
                                  rebuild_settings(keys.at_53) + R"sql(
ALTER TABLE tags ADD COLUMN priority INTEGER CHECK (priority >= 0);
-- Two tags cannot share a place.
CREATE UNIQUE INDEX tags_priority ON tags (priority) WHERE priority IS NOT NULL;
ALTER TABLE leads ADD COLUMN looked_up_at INTEGER;
ALTER TABLE scrapes ADD COLUMN cost_usd REAL CHECK (cost_usd >= 0);
)sql"});

  // An actor run counts as shared when more than one scrape has its apify_run_id. If three scrapes
  // share one and found 4, 0 and 0 posts, the last two become "failed" and the first stays; a
  // scrape alone in its run keeps its 0. The scrapes must be changed before the runs, because a
  // run turns "partial" by having a failed scrape. The new index has the columns compared for
  // equality first and started_at last, so the latest successful check of a lead is found without
  // sorting.
  s.push_back({"0054_not_reached", R"sql(
-- An actor run shared by every lead that stopped at its charge cap still reported success, so the
-- leads it never reached looked checked with nothing found. Take those checks back.
UPDATE scrapes SET
  status = 'failed', found = NULL, added = NULL,
  error = 'not reached: Apify stopped the actor run shared by every lead at its charge cap before this lead, though it reported success'
WHERE source = 'posts' AND status = 'succeeded' AND found = 0
  AND apify_run_id IN (
    SELECT apify_run_id FROM scrapes WHERE apify_run_id IS NOT NULL GROUP BY apify_run_id HAVING count(*) > 1);
-- The failed scrapes are found in one pass, rather than by a look at every scrape of each run.
UPDATE runs SET status = 'partial'
WHERE status = 'succeeded' AND id IN (SELECT s.run_id FROM scrapes s WHERE s.status = 'failed');
ALTER TABLE runs ADD COLUMN planned INTEGER CHECK (planned >= 0);
-- A run reads, for every lead, when its posts were last checked successfully.
CREATE INDEX scrapes_lead ON scrapes (lead_id, source, status, started_at);
)sql"});

  // The two rows are deleted before the rebuild, so they are not among the settings it copies.
  // Their values are dropped, not added up into the new budget.
  s.push_back({"0055_one_budget",
               "-- One budget for the whole run replaces the budgets per source.\n"
               "DELETE FROM settings WHERE key IN ('posts-budget', 'comments-budget');\n" +
                   rebuild_settings(keys.at_55)});

  // Both columns are NULL for scrapes and runs from before this step, so a reader has to handle a
  // missing tier. planned_tiers is checked only for being valid JSON, not for its shape or for the
  // tier names in it.
  s.push_back({"0056_tiers", R"sql(
-- The tier each lead was in when a run checked it, and how many of each tier the run set out to check.
ALTER TABLE scrapes ADD COLUMN tier TEXT CHECK (tier IN ('fresh', 'active', 'quiet', 'dormant'));
ALTER TABLE runs ADD COLUMN planned_tiers TEXT CHECK (json_valid(planned_tiers));
)sql"});

  // Here the rebuild gets its own SELECT, because a key is renamed and its value has to survive:
  // the row ("daily-budget", 500) is copied as ("run-budget", 500), and every other key passes
  // through the ELSE unchanged. Deleting the old key, as step 55 does, would lose the amount the
  // user chose.
  s.push_back({"0057_run_budget",
               "-- The daily budget is what one run may spend: it carries over as the run budget.\n" +
                   rebuild_settings(keys.at_57,
                                    "SELECT CASE key WHEN 'daily-budget' THEN 'run-budget' ELSE key END, value FROM settings")});

  // The column only stores a time, and NULL means not snoozed. Nothing in the database brings the
  // activity back: a review query has to compare snoozed_until with the current time itself,
  // because the index activities_to_review looks only at whether an activity is settled.
  s.push_back({"0058_snooze", R"sql(
-- A snoozed activity comes back to the review at the start of the next local day.
ALTER TABLE activities ADD COLUMN snoozed_until INTEGER CHECK (snoozed_until > 0);
)sql"});
}

}  // namespace quorvel::db::step_sql
