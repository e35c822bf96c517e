import { useState, type ReactNode } from "react";
import { Button, IconButton, TextButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { CopyBox, Field } from "../../components/fields";
import { Icon, type IconName } from "../../components/icons";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { Select } from "../../components/menus";
import { useOptimisticRows } from "../../components/rows";
import { useLoad, useSetting } from "../../ipc/hooks";
import type { ClaudeCode, Link, Status } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { bytes, countWith } from "../../lib/format";
import { platformOf } from "../../lib/platform";
import { useWindow } from "../../components/window";
import { agentApi } from "../../api/agent";
import { settingsApi } from "../../api/settings";
import { visitsApi } from "../../api/visits";
import { type Knowledge, knowledgeApi } from "../../api/knowledge";
import { EFFORTS, INSTALL, MODELS, folderName, linkDetail } from "./knowledge";

/** The AI page's last two sections: what the writer may read about the member, and the AI engine. */
export function KnowledgeSettings() {
  return (
    <>
      <KnowledgeSection />
      <EngineSection />
    </>
  );
}

const KNOWLEDGE_HELP =
  "Your bio, talks, articles and notes, which Quorvel searches while it writes for you, to sound like you and mention what you have really done. It reads text files and PDFs. Your folders are only read, never changed.";

function KnowledgeSection() {
  const [knowledge, reload] = useLoad(knowledgeApi.knowledge, "knowledge", { topics: ["knowledge", "settings"] });
  return (
    <SettingsSection title="What Quorvel knows about you" help={KNOWLEDGE_HELP}>
      {knowledge.state === "loading" && <Skeleton label="Loading what Quorvel knows about you" className="m-3 h-24" />}
      {knowledge.state === "failed" && <LoadFailure what="what Quorvel knows about you" />}
      {knowledge.state === "ready" && <KnowledgeGroups knowledge={knowledge.data} reload={reload} />}
    </SettingsSection>
  );
}

function KnowledgeGroups({ knowledge, reload }: { knowledge: Knowledge; reload: () => Promise<void> }) {
  const folders = useOptimisticRows(knowledge.folders, (f) => f.path, reload);
  const files = useOptimisticRows(knowledge.files, (f) => f.name, reload);
  const links = useOptimisticRows(knowledge.links, (l) => l.id, reload);
  const [refreshing, setRefreshing] = useState<ReadonlySet<string>>(new Set());
  const [linkText, setLinkText] = useState("");

  const addLink = async () => {
    const typed = linkText;
    const url = typed.trim();
    if (url.length === 0) return;
    setLinkText("");
    const action = () => knowledgeApi.addLink(typed);
    const shown = links.rows.some((l) => l.url === url);
    const adding: Link = { id: `adding:${url}`, url, title: null, file: "", fetchedAt: 0, createdAt: 0 };
    const ok = await (shown ? links.change((rows) => [...rows], action) : links.add(adding, action));
    if (!ok) setLinkText((now) => (now.length === 0 ? typed : now));
  };
  const refresh = async (id: string) => {
    setRefreshing((now) => new Set(now).add(id));
    await links.change((rows) => [...rows], () => knowledgeApi.refreshLink(id));
    setRefreshing((now) => new Set([...now].filter((one) => one !== id)));
  };
  // A chooser shows nothing before its answer; what it added comes with the reload.
  const choose = async (action: () => Promise<unknown>) => {
    await run(action);
    await reload();
  };

  return (
    <>
      <KnowledgeGroup
        title="Your folders"
        action={<Button onClick={() => void choose(knowledgeApi.chooseKnowledgeFolder)}>Add folder</Button>}
        empty={folders.rows.length === 0 ? "No folder yet: add one that holds what Quorvel may read about you." : null}
      >
        {folders.rows.map((folder) => (
          <KnowledgeItem
            key={folder.path}
            icon="folder"
            name={
              <Tooltip label={folder.path}>
                <span className="truncate text-body-md text-ink">{folderName(folder.path)}</span>
              </Tooltip>
            }
            detail={folder.found ? `${folder.path} · ${countWith(folder.files, "file", "files")}` : "Not found on this computer: moved, deleted or on another one"}
          >
            <IconButton
              icon="trash"
              label="Stop reading this folder"
              onClick={() => void folders.hide(folder.path, () => knowledgeApi.removeKnowledgeFolder(folder.path))}
            />
          </KnowledgeItem>
        ))}
      </KnowledgeGroup>
      <KnowledgeGroup
        title="Uploaded files"
        action={<Button onClick={() => void choose(knowledgeApi.chooseKnowledgeFiles)}>Upload files</Button>}
        empty={files.rows.length === 0 ? "No file yet: upload your CV, a bio or notes, as text or PDF." : null}
      >
        {files.rows.map((file) => (
          <KnowledgeItem key={file.name} icon="file" name={<span className="truncate text-body-md text-ink">{file.name}</span>} detail={bytes(file.size)}>
            <IconButton
              icon="trash"
              label="Delete from Quorvel"
              onClick={() => void files.hide(file.name, () => knowledgeApi.removeKnowledgeFile(file.name))}
            />
          </KnowledgeItem>
        ))}
      </KnowledgeGroup>
      <KnowledgeGroup
        title="Links"
        empty={links.rows.length === 0 ? "No link yet: add your website, an interview or a talk's page." : null}
        foot={
          <form
            className="flex items-center gap-2 px-4 py-3"
            onSubmit={(e) => {
              e.preventDefault();
              void addLink();
            }}
          >
            <Field
              label="A link about you"
              hideLabel
              inputMode="url"
              autoComplete="off"
              placeholder="https://example.com/about"
              value={linkText}
              onChange={setLinkText}
              className="min-w-0 flex-1"
            />
            <Button type="submit" disabled={linkText.trim().length === 0}>
              Add link
            </Button>
          </form>
        }
      >
        {links.rows.map((link) => (
          <LinkItem
            key={link.id}
            link={link}
            adding={links.isAdded(link.id)}
            refreshing={refreshing.has(link.id)}
            refresh={() => void refresh(link.id)}
            remove={() => void links.hide(link.id, () => knowledgeApi.removeLink(link.id))}
          />
        ))}

      </KnowledgeGroup>
    </>
  );
}

function KnowledgeGroup({ title, action, empty, foot, children }: { title: string; action?: ReactNode; empty: string | null; foot?: ReactNode; children: ReactNode }) {
  return (
    <div role="group" aria-label={title} className="flex flex-col">
      <div className="flex items-center gap-3 px-4 pt-3 pb-1">
        <h3 className="min-w-0 flex-1 text-body-md font-medium text-ink">{title}</h3>
        {action}
      </div>
      {empty !== null && <p className="px-4 pb-3 text-ui text-mute">{empty}</p>}
      <ul className="flex flex-col">{children}</ul>
      {foot}
    </div>
  );
}

function KnowledgeItem({ icon, name, detail, children }: { icon: IconName; name: ReactNode; detail: string; children: ReactNode }) {
  return (
    <li className="flex items-center gap-3 px-4 py-2">
      <span className="text-mute">
        <Icon name={icon} />
      </span>
      <div className="flex min-w-0 flex-1 flex-col">
        {name}
        <span className="truncate text-ui text-mute">{detail}</span>
      </div>
      <div className="flex shrink-0 items-center gap-1">{children}</div>
    </li>
  );
}

function LinkItem({
  link,
  adding,
  refreshing,
  refresh,
  remove,
}: {
  link: Link;
  adding: boolean;
  refreshing: boolean;
  refresh: () => void;
  remove: () => void;
}) {
  const busy = adding || refreshing;
  return (
    <KnowledgeItem
      icon="link"
      name={
        <Tooltip label={link.url}>
          <TextButton className="truncate text-start text-body-md" onClick={() => void run(() => visitsApi.openLink(link.url))}>
            {link.title ?? link.url}
          </TextButton>
        </Tooltip>
      }
      detail={linkDetail(link.url, adding ? "adding" : refreshing ? "refreshing" : "saved", link.fetchedAt)}
    >
      <IconButton icon="retry" label="Fetch the page again" disabled={busy} onClick={refresh} />
      <IconButton icon="trash" label="Remove this link" disabled={busy} onClick={remove} />
    </KnowledgeItem>
  );
}

const ENGINE_HELP =
  "Suggests how to engage with each post and comment and runs the Quorvel agent, on an AI plan you already have (Pro or Max), so Quorvel needs no separate AI subscription.";

function EngineSection() {
  const [engine, reload] = useLoad(agentApi.claudeCode, "claude-code", { topics: [] });
  return (
    <SettingsSection title="AI engine" help={ENGINE_HELP}>
      {engine.state === "loading" && <Skeleton label="Checking the AI engine" className="m-3 h-12" />}
      {engine.state === "failed" && <LoadFailure what="the AI engine's status" />}
      {engine.state === "ready" && <EngineShown engine={engine.data} check={reload} />}
    </SettingsSection>
  );
}

function EngineShown({ engine, check }: { engine: ClaudeCode; check: () => Promise<void> }) {
  const { status } = useWindow();
  if (engine.version !== null && engine.signedIn) {
    return (
      <>
        <SettingsRow label="Status" help="Signed in. New posts and comments get suggestions on their own.">
          <span className="text-ui font-medium text-success">Ready</span>
        </SettingsRow>
        {status.state === "ready" && <EngineChoices status={status.data} />}
      </>
    );
  }
  const install = INSTALL[platformOf()];
  const guide = (which: "terminal" | "install", text: string) => (
    <TextButton onClick={() => void run(() => agentApi.openGuide(which))}>{text}</TextButton>
  );
  return (
    <SettingsBlock>
      {engine.version === null ? (
        <>
          <p className="text-ui text-body">The AI engine is not installed yet, so no suggestions can be written. It takes about five minutes:</p>
          <ol className="flex list-decimal flex-col gap-3 ps-5 text-ui text-body">
            <li>
              Open the {install.terminal} app. Never used it? {guide("terminal", "This guide shows how")}.
            </li>
            <li>
              <CopyBox
                label="Paste this line into it and press Enter. It shows nothing while it downloads; wait until it says it is done."
                text={install.command}
              />
            </li>
            <li>
              <SignInStep />
            </li>
          </ol>
        </>
      ) : (
        <>
          <p className="text-ui text-body">The AI engine is installed but not signed in to your account yet.</p>
          <ol className="flex list-decimal flex-col gap-3 ps-5 text-ui text-body">
            <li>
              <SignInStep />
            </li>
          </ol>
        </>
      )}
      <Button variant="primary" className="self-start" onClick={() => void check()}>
        Check again
      </Button>
      <p className="text-ui text-mute">
        {engine.version === null ? "Stuck? Anthropic's install guide covers the common problems." : "Need help signing in? See Anthropic's guide."}{" "}
        {guide("install", "Open it")}.
      </p>
    </SettingsBlock>
  );
}

function SignInStep() {
  return (
    <CopyBox
      label="Open a new terminal window, paste this and press Enter. Your browser opens: sign in with your AI plan's account. If the terminal asks for a code, copy it from the browser and paste it back."
      text="claude"
    />
  );
}

function EngineChoices({ status }: { status: Status }) {
  const { reloadStatus } = useWindow();
  const [model, setModel] = useSetting(status.model, settingsApi.setModel, reloadStatus);
  const [effort, setEffort] = useSetting(status.effort, settingsApi.setEffort, reloadStatus);
  const chosen = MODELS.find((m) => m.value === model);
  return (
    <>
      <SettingsRow label="Model" help={chosen?.help}>
        <Select label="Model" value={chosen ? model : null} options={MODELS} onChange={(m) => void setModel(m)} />
      </SettingsRow>
      <SettingsRow label="Thinking" help="More thinking writes better suggestions, slower and heavier on your plan.">
        <Select
          label="Thinking"
          value={EFFORTS.some((e) => e.value === effort) ? effort : null}
          options={EFFORTS}
          onChange={(e) => void setEffort(e)}
        />
      </SettingsRow>
    </>
  );
}
