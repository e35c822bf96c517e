import { useRef, useState, type Ref } from "react";
import { Button, IconButton, TextButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { Switch } from "../../components/choices";
import { Dialog } from "../../components/dialogs";
import { DropZone } from "../../components/DropZone";
import { LoadFailure } from "../../components/feedback";
import { Field, GrowingText } from "../../components/fields";
import { Icon } from "../../components/icons";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { useOptimisticRows } from "../../components/rows";
import { useAction, useLoad } from "../../ipc/hooks";
import type { Opened, Skill } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { textDirection } from "../../lib/direction";
import { bytes } from "../../lib/format";
import { PresenceFaces } from "../../components/PresenceFaces";
import { useSharedPlain, writerOf } from "../../editor/sharing/hooks";
import { RoomNote } from "../../editor/opening";
import { useWindow } from "../../components/window";
import { visitsApi } from "../../api/visits";
import { skillsApi } from "../../api/skills";
import { SKILL_TEMPLATE, SOURCE_LABELS, shownAddress, skillFacts } from "./skills";

export default function SkillsPage() {
  const [skills, reload] = useLoad(skillsApi.skills, "skills", { topics: ["skills"] });
  const [writing, setWriting] = useState(false);

  const addFiles = async (files: File[]) => {
    // One after another, so each refusal is a toast of its own and stops none of the others.
    for (const file of files) await run(() => skillsApi.addSkillFile(file));
    await reload();
  };
  return (
    <DropZone title="Drop to add as skills" note="A .zip or .skill of a skill's folder, or its SKILL.md" onFiles={(files) => void addFiles(files)}>
      <div className="flex flex-col gap-12">
        <AddSkill onWrite={() => setWriting(true)} />
        <SettingsSection
          title="The org's skills"
          help="The agent and the writer read each skill's description, and follow the skill when a task matches it. The agent runs a skill's scripts in a sandbox on macOS and Linux: they write only to the chat's own folder and reach no network. A skill turned off is kept, and not used."
        >
          {skills.state === "loading" && <Skeleton label="Loading the org's skills" className="m-3 h-12" />}
          {skills.state === "failed" && <LoadFailure what="the org's skills" />}
          {skills.state === "ready" && <SkillRows loaded={skills.data} reload={reload} />}
        </SettingsSection>
      </div>
      {writing && <NewSkillDialog onClose={() => setWriting(false)} />}
    </DropZone>
  );
}

function AddSkill({ onWrite }: { onWrite: () => void }) {
  const [picking, pick] = useAction();
  const [importing, importSkill] = useAction();
  const [address, setAddress] = useState("");
  return (
    <SettingsSection
      title="Add a skill"
      help="A skill teaches the agent and the writer one kind of task: a folder with a SKILL.md (its name, what it does and when to use it, then its instructions) and the files it points to, as Anthropic's skills are. Every member of the org uses it, so only an admin adds one with scripts."
    >
      <SettingsRow label="From a file" help=".zip, .skill or SKILL.md; or drop one on this page.">
        <Button variant="primary" icon="upload" busy={picking} onClick={() => void pick(() => skillsApi.pickSkill())}>
          Choose file
        </Button>
      </SettingsRow>
      <SettingsBlock label="From GitHub" help="The address of a skill's folder in a public repository.">
        <form
          className="flex items-center gap-2"
          onSubmit={async (e) => {
            e.preventDefault();
            if (address.trim().length === 0) return;
            if (await importSkill(() => skillsApi.importSkill(address))) setAddress("");
          }}
        >
          <Field
            label="A skill's folder on GitHub"
            hideLabel
            inputMode="url"
            autoComplete="off"
            placeholder="https://github.com/anthropics/skills/tree/main/skills/pdf"
            value={address}
            onChange={setAddress}
            className="min-w-0 flex-1"
          />
          <Button type="submit" busy={importing} disabled={address.trim().length === 0}>
            Import
          </Button>
        </form>
      </SettingsBlock>
      <SettingsRow label="Write one" help="Its SKILL.md, written here.">
        <Button onClick={onWrite}>Write</Button>
      </SettingsRow>
    </SettingsSection>
  );
}

function SkillRows({ loaded, reload }: { loaded: Skill[]; reload: () => Promise<void> }) {
  const rows = useOptimisticRows(loaded, (s) => s.name, reload);
  const [open, setOpen] = useState<Skill | null>(null);
  if (rows.rows.length === 0) return <p className="px-4 py-3 text-ui text-mute">No skill yet: add one above, such as one of Anthropic's from GitHub.</p>;
  const enable = (skill: Skill, enabled: boolean) =>
    void rows.update(skill.name, (s) => ({ ...s, enabled }), () => skillsApi.enableSkill(skill.name, enabled));
  const remove = (skill: Skill) => {
    setOpen(null);
    void rows.hide(skill.name, () => skillsApi.removeSkill(skill.name));
  };
  return (
    <>
      <ul aria-label="The org's skills">
        {rows.rows.map((skill) => (
          <li key={skill.id} className="flex items-center gap-3 px-4 py-2">
            <span className="text-mute">
              <Icon name="file" />
            </span>
            <div className="flex min-w-0 flex-1 flex-col">
              <TextButton className="max-w-full self-start text-start text-body-md text-ink narrow-lines" onClick={() => setOpen(skill)}>
                {skill.name}
              </TextButton>
              <span className="flex min-w-0 text-ui text-mute narrow-wrap">
                <Tooltip label={skill.description} className="min-w-0">
                  <span dir={textDirection(skill.description)} className="min-w-0 truncate narrow-lines">
                    {skill.description}
                  </span>
                </Tooltip>
                <span className="shrink-0 whitespace-pre narrow-lines"> · {skillFacts(skill)}</span>
              </span>
            </div>
            <Switch label={`Use ${skill.name}`} checked={skill.enabled} onChange={(on) => enable(skill, on)} />
          </li>
        ))}
      </ul>
      {open && <SkillDialog skill={open} onClose={() => setOpen(null)} onRemove={() => remove(open)} />}
    </>
  );
}

/** The dialog's text of SKILL.md; read-only while its shared room catches up. */
export function SkillText({ value, onChange, onSave, readOnly = false, ref }: { value: string; onChange: (text: string) => void; onSave: () => void; readOnly?: boolean; ref?: Ref<HTMLTextAreaElement> }) {
  return (
    <GrowingText
      ref={ref}
      label="SKILL.md"
      spellCheck={false}
      readOnly={readOnly}
      value={value}
      onChange={onChange}
      onSubmit={onSave}
      className={cx("min-h-48 w-full rounded-md border border-hairline bg-transparent p-2 font-mono text-code text-ink focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus", readOnly && "opacity-60")}
    />
  );
}

function NewSkillDialog({ onClose }: { onClose: () => void }) {
  const [text, setText] = useState(SKILL_TEMPLATE);
  const [busy, act] = useAction();
  const save = async () => {
    if (text !== SKILL_TEMPLATE && (await act(() => skillsApi.writeSkill(text)))) onClose();
  };
  return (
    <Dialog title="New skill" size="large" onClose={onClose}>
      <div className="flex flex-col gap-3">
        <SkillText value={text} onChange={setText} onSave={() => void save()} />
        <div className="flex justify-end">
          <Button variant="primary" busy={busy} disabled={text === SKILL_TEMPLATE} onClick={() => void save()}>
            Save
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

function SkillDialog({ skill, onClose, onRemove }: { skill: Skill; onClose: () => void; onRemove: () => void }) {
  const [opened] = useLoad(() => skillsApi.skill(skill.name), ["skill", skill.name], { topics: ["skills"] });
  return (
    <Dialog title={skill.name} size="large" onClose={onClose}>
      {opened.state === "loading" && <Skeleton label={`Loading ${skill.name}`} className="h-64" />}
      {opened.state === "failed" && <LoadFailure what={skill.name} />}
      {opened.state === "ready" && <OpenedSkill opened={opened.data} onClose={onClose} onRemove={onRemove} />}
    </Dialog>
  );
}

function OpenedSkill({ opened, onClose, onRemove }: { opened: Opened; onClose: () => void; onRemove: () => void }) {
  const { skill } = opened;
  const { account, members } = useWindow();
  const area = useRef<HTMLTextAreaElement>(null);
  // Shared with the other members who have the skill open.
  const shared = useSharedPlain({ kind: "skill", id: skill.id }, opened.text, writerOf(account, members), area);
  const text = shared.value;
  const [busy, act] = useAction();
  const files = opened.files.filter((f) => f.path !== "SKILL.md");
  // Nothing is saved before the room holds the loaded text: until then the field may be empty.
  const save = async () => {
    if (!shared.ready || text === opened.text) return;
    shared.saving(text);
    if (await act(() => skillsApi.editSkill(skill.name, text))) onClose();
  };
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center gap-2 text-ui text-mute">
        <span className="min-w-0 flex-1">
          {skill.sourceUrl === null ? (
            SOURCE_LABELS[skill.source]
          ) : (
            <>
              From {SOURCE_LABELS[skill.source]} ·{" "}
              <TextButton onClick={() => void run(() => visitsApi.openLink(skill.sourceUrl ?? ""))}>{shownAddress(skill.sourceUrl)}</TextButton>
            </>
          )}
        </span>
        <PresenceFaces item={{ kind: "skill", id: skill.id }} members={members} />
      </div>
      <SkillText ref={area} value={text} onChange={shared.write} onSave={() => void save()} readOnly={!shared.ready} />
      <RoomNote waiting={!shared.ready} />
      {files.length > 0 && (
        <div className="flex flex-col gap-1">
          <h3 className="text-ui font-medium text-ink">Files</h3>
          <ul aria-label="Files" className="flex flex-col gap-1">
            {files.map((file) => (
              <li key={file.path} className="flex items-center gap-2 text-ui text-body">
                <Icon name="file" size={14} />
                <span className="font-mono">{file.path}</span>
                <span className="text-mute">
                  {bytes(file.bytes)}
                  {file.executable ? " · script" : ""}
                </span>
              </li>
            ))}
          </ul>
        </div>
      )}
      <div className="flex items-center justify-between">
        <IconButton icon="trash" label="Remove this skill" hint="For the whole org, its files with it" onClick={onRemove} />
        <Button variant="primary" busy={busy} disabled={!shared.ready || text === opened.text} onClick={() => void save()}>
          Save
        </Button>
      </div>
    </div>
  );
}
