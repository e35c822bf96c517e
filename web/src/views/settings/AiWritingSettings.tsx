import { useState } from "react";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { TextArea } from "../../components/fields";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { useLoad } from "../../ipc/hooks";
import type { ImportanceLevels } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { PriorityTags } from "./PriorityTags";
import { TagSetBlock, TagSetSection } from "./TagSetSection";
import { TAG_SETS } from "../../domains/tags/sets";
import { tagsApi } from "../../api/tags";
import { LEVELS, sameLevels } from "./ai";
import { settingsApi } from "../../api/settings";

/** The first sections of Settings › AI: where the instructions live, importance, and the tags. */
export function AiWritingSettings() {
  // The activity tags are read once for their own section and for their ranking.
  const [tags, reloadTags] = useLoad(tagsApi.tags, "tags:activity", { topics: ["tags"] });
  return (
    <>
      <SettingsSection title="Writing for you">
        <SettingsRow
          label="Your instructions"
          help="They live in your strategy now, beside who you are, your voice and your words, on top of the org's: pick yourself under Members, then Anything else."
        >
          <span className="text-body-md text-body">Content › Strategy</span>
        </SettingsRow>
      </SettingsSection>
      <Importance />
      <TagSetSection set={TAG_SETS.activity} tags={tags} reload={reloadTags} />
      <PriorityTags tags={tags} reload={reloadTags} />
      <TagSetBlock kind="lead" />
      <TagSetBlock kind="company" />
    </>
  );
}

const LEVEL_TEXTS = {
  high: { label: "High", placeholder: "A lead announcing a new role, funding or a launch, or asking for opinions." },
  medium: { label: "Medium", placeholder: "Optional: what fits neither high nor low is medium anyway." },
  low: { label: "Low", placeholder: "Job posts, hiring announcements and event promotions." },
} as const;

function Importance() {
  const [levels, reload] = useLoad(settingsApi.importanceLevels, "importance-levels", { topics: ["settings"] });
  const [edits, setEdits] = useState<ImportanceLevels | null>(null);
  // What was just saved, shown as saved until the reload after the write.
  const [saving, setSaving] = useState<ImportanceLevels | null>(null);
  const body = () => {
    if (levels.state === "loading") return <Skeleton label="Loading the importance levels" className="m-3 h-24" />;
    if (levels.state === "failed") return <LoadFailure what="the importance levels" />;
    const saved = saving ?? levels.data;
    const shown = edits ?? saved;
    const changed = edits !== null && !sameLevels(edits, saved);
    const save = async () => {
      if (!edits) return;
      const sent = edits;
      setSaving(sent);
      setEdits(null);
      if (!(await run(() => settingsApi.setImportanceLevels(sent)))) setEdits((now) => now ?? sent);
      try {
        await reload();
      } finally {
        setSaving(null);
      }
    };
    return (
      <>
        {LEVELS.map((level) => (
          <SettingsBlock key={level}>
            <TextArea
              label={LEVEL_TEXTS[level].label}
              placeholder={LEVEL_TEXTS[level].placeholder}
              value={shown[level] ?? ""}
              onChange={(text) => setEdits({ ...shown, [level]: text })}
            />
          </SettingsBlock>
        ))}
        {changed && (
          <div className="flex justify-end gap-2 px-4 py-3">
            <Button onClick={() => setEdits(null)}>Cancel</Button>
            <Button variant="primary" onClick={() => void save()}>
              Save
            </Button>
          </div>
        )}
      </>
    );
  };
  return (
    <SettingsSection
      title="Importance"
      help="Quorvel ranks every new post and comment high, medium or low by what you write here, and lists the most important first. Say what makes one matter, or not; whatever fits neither high nor low is medium."
    >
      {body()}
    </SettingsSection>
  );
}
