import { useEffect, useRef, useState } from "react";
import { Button } from "../../components/buttons";
import { Skeleton, Spinner } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import type { StageCount, StageRule } from "../../ipc/generated";
import { useLoad, useSetting } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { number } from "../../lib/format";
import { NumberInput } from "../../components/NumberForm";
import { stagesApi } from "../../api/stages";
import { changedCounts, draftedRule, RULE_SETTINGS, sameRule, sameTyped, settingHelp, typedOf, validValue, type Typed } from "./rule";
import { STAGE_WORDS } from "../../domains/leads/words";

const STAGES_HELP =
  "A lead's stage is its owner's: what you did on their posts, and what they did back. These numbers decide when a lead is warm, and when it goes cold; saving decides every lead's stage again at once.";

/** How long typing rests before the preview is asked. */
export const PREVIEW_DELAY_MS = 400;

export function StageSettings({ admin }: { admin: boolean }) {
  const [rule, reload] = useLoad(stagesApi.stageRule, "stage-rule", { topics: ["settings"] });
  return (
    <SettingsSection title="Stages" help={STAGES_HELP}>
      {rule.state === "loading" && (
        <div role="status" aria-label="Loading the stage settings">
          {RULE_SETTINGS.slice(0, 3).map((s) => (
            <SettingsRow key={s.key} label={s.label}>
              <Skeleton className="h-7 w-20" />
            </SettingsRow>
          ))}
        </div>
      )}
      {rule.state === "failed" && <LoadFailure what="the stage settings" />}
      {rule.state === "ready" && <RuleForm saved={rule.data} reload={reload} admin={admin} />}
    </SettingsSection>
  );
}

function RuleForm({ saved, reload, admin }: { saved: StageRule; reload: () => Promise<void>; admin: boolean }) {
  const [shown, save] = useSetting(saved, stagesApi.setStageRule, reload);
  const [typed, setTyped] = useState<Typed>(() => typedOf(shown));
  const shownKey = JSON.stringify(shown);
  useEffect(() => setTyped(typedOf(shown)), [shownKey]); // eslint-disable-line react-hooks/exhaustive-deps
  const drafted = draftedRule(typed);
  const asking = drafted && !sameRule(drafted, shown) ? drafted : null;
  const preview = usePreview(asking);
  return (
    <>
      {RULE_SETTINGS.map((setting) => (
        <SettingsRow key={setting.key} label={setting.label} help={settingHelp(setting)}>
          {admin ? (
            <NumberInput
              label={setting.label}
              value={typed[setting.key]}
              onChange={(text) => setTyped((now) => ({ ...now, [setting.key]: text }))}
              min={1}
              max={setting.max}
              invalid={validValue(setting, typed[setting.key]) === null}
            />
          ) : (
            <span className="text-body-md text-ink tabular-nums">{setting.read(shown)}</span>
          )}
          {setting.days && <span className="text-body-md text-mute">days</span>}
        </SettingsRow>
      ))}
      {asking && (
        <SettingsBlock label="Preview" help="How many of the org's leads each stage would hold, as of now.">
          <Preview preview={preview} />
        </SettingsBlock>
      )}
      <div className="flex items-center justify-end gap-2 px-4 py-3">
        {admin ? (
          <>
            <Button disabled={sameTyped(typed, typedOf(shown))} onClick={() => setTyped(typedOf(shown))}>
              Discard
            </Button>
            <Button variant="primary" disabled={!asking} onClick={() => asking && void save(asking)}>
              Save
            </Button>
          </>
        ) : (
          <span className="text-ui text-mute">Only an admin of the org can change these.</span>
        )}
      </div>
    </>
  );
}

type PreviewState = { state: "idle" } | { state: "first" } | { state: "again"; counts: StageCount[] } | { state: "current"; counts: StageCount[] };

/**
 * Asks for the counts of a drafted rule once typing rests; a newer draft cancels a pending ask, and
 * an answer that arrives after a newer one was taken is dropped, so an older draft never shows as current.
 */
export function usePreview(rule: StageRule | null): PreviewState {
  const key = rule ? JSON.stringify(rule) : null;
  const [answer, setAnswer] = useState<{ key: string; asked: number; counts: StageCount[] } | null>(null);
  const asked = useRef(0);
  useEffect(() => {
    if (key === null) return;
    const timer = setTimeout(() => {
      const mine = ++asked.current;
      void run(async () => {
        const preview = await stagesApi.previewStageRule(JSON.parse(key) as StageRule);
        setAnswer((now) => (now && now.asked > mine ? now : { key, asked: mine, counts: preview.counts }));
      });
    }, PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [key]);
  if (key === null) return { state: "idle" };
  if (!answer) return { state: "first" };
  return answer.key === key ? { state: "current", counts: answer.counts } : { state: "again", counts: answer.counts };
}

function Preview({ preview }: { preview: PreviewState }) {
  if (preview.state === "idle") return null;
  if (preview.state === "first") {
    return (
      <div className="flex flex-col gap-2">
        <span className="text-ui text-mute">Counting the leads</span>
        <Skeleton label="Counting the leads" className="h-5 w-48" />
        <Skeleton label="Counting the leads" className="h-5 w-40" />
      </div>
    );
  }
  const changed = changedCounts(preview.counts);
  return (
    <div className="flex flex-col gap-1.5">
      {preview.state === "again" && (
        <span className="flex items-center gap-2 text-ui text-mute">
          <Spinner label="Counting the leads again" />
          Counting again
        </span>
      )}
      {changed.length === 0 ? (
        <span className="text-ui text-mute">No lead would change stage.</span>
      ) : (
        <ul aria-label="Stages that would change" className="flex flex-col gap-1">
          {changed.map((c) => (
            <li key={c.stage} className="flex items-center gap-2 text-body-md text-ink tabular-nums">
              <span aria-hidden className={`size-2 rounded-full ${STAGE_TINT[c.stage]}`} />
              <span className="w-24">{STAGE_WORDS[c.stage].label}</span>
              <span>{number(c.saved)}</span>
              <span role="img" aria-label="would become" className="text-mute">
                →
              </span>
              <span>{number(c.proposed)}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

const STAGE_TINT: Record<StageCount["stage"], string> = {
  new: "bg-faint",
  warming: "bg-warning",
  warm: "bg-accent",
  invited: "bg-link",
  connected: "bg-link",
  messaged: "bg-accent",
  converted: "bg-success",
  cold: "bg-mute",
  abandoned: "bg-danger",
};
