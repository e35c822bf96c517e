import { useState } from "react";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { ChoicePill, Switch } from "../../components/choices";
import { LoadFailure } from "../../components/feedback";
import { CopyBox } from "../../components/fields";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { useAction, useLoad, useSetting } from "../../ipc/hooks";
import type { DesktopSetup, Status } from "../../ipc/generated";
import { done } from "../../ipc/toasts";
import { plainSet } from "../../lib/storage";
import { fileManagerName } from "../../lib/platform";
import { applyTextSize, applyTheme, readTextSize, readTheme, type Theme } from "../../lib/appearance";
import { useWindow } from "../../components/window";
import { claudeDesktopApi } from "../../api/claude_desktop";
import { extensionApi } from "../../api/extension";
import { logsApi } from "../../api/logs";
import { updatesApi } from "../../api/updates";
import { CUSTOM_MAX, CUSTOM_MIN, TEXT_SIZES, customSize, exportedSentence, extensionLine, updateLine } from "./app";
import { settingsApi } from "../../api/settings";

export default function AppPage() {
  return (
    <>
      <SettingsSection title="Interface">
        <ThemeRow />
        <TextSizeRow />
      </SettingsSection>
      <SettingsSection title="System">
        <SystemRows />
        <LogsRow />
      </SettingsSection>
      <SettingsSection title="Connections">
        <DesktopAppBlock />
        <ExtensionBlock />
      </SettingsSection>
      <SettingsSection
        title="Updates"
        help="Quorvel updates itself: it downloads each new version and installs it when you are not using it. Updating keeps your leads, activity and settings."
      >
        <VersionRow />
      </SettingsSection>
    </>
  );
}

const THEMES: { value: Theme; label: string }[] = [
  { value: "system", label: "System" },
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
];

function ThemeRow() {
  const [theme, setTheme] = useState(readTheme);
  const choose = (next: Theme) => {
    setTheme(next);
    plainSet("theme", next);
    applyTheme(next);
  };
  return (
    <SettingsRow label="Theme" help="Light, dark, or the same as your computer.">
      <div role="group" aria-label="Theme" className="flex gap-1">
        {THEMES.map((t) => (
          <ChoicePill key={t.value} label={t.label} active={theme === t.value} onClick={() => choose(t.value)} />
        ))}
      </div>
    </SettingsRow>
  );
}

function TextSizeRow() {
  const [size, setSize] = useState(readTextSize);
  const [custom, setCustom] = useState(() => !(TEXT_SIZES as readonly number[]).includes(readTextSize()));
  const [typed, setTyped] = useState(() => String(readTextSize()));
  const apply = (px: number) => {
    setSize(px);
    plainSet("text-size", px);
    applyTextSize(px);
  };
  return (
    <SettingsRow label="Text size" help="How big the window's text is, in pixels.">
      <div className="flex flex-col items-end gap-2">
        <div role="group" aria-label="Text size" className="flex gap-1">
          {TEXT_SIZES.map((px) => (
            <ChoicePill
              key={px}
              label={String(px)}
              active={!custom && size === px}
              onClick={() => {
                setCustom(false);
                apply(px);
              }}
            />
          ))}
          <ChoicePill
            label="Custom"
            active={custom}
            onClick={() => {
              setCustom(true);
              setTyped(String(size));
            }}
          />
        </div>
        {custom && (
          <span className="flex items-center gap-1 text-ui text-mute">
            <input
              aria-label="Custom text size in pixels"
              inputMode="numeric"
              value={typed}
              onChange={(e) => {
                setTyped(e.target.value);
                const px = customSize(e.target.value);
                if (px !== null) apply(px);
              }}
              className="h-7 w-14 rounded-md border border-hairline bg-transparent px-2 text-end text-body-md text-ink focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
            />
            <span>
              px ({CUSTOM_MIN}–{CUSTOM_MAX})
            </span>
          </span>
        )}
      </div>
    </SettingsRow>
  );
}

function SystemRows() {
  const { status } = useWindow();
  if (status.state === "failed") return null;
  if (status.state === "loading") {
    return (
      <SettingsRow label="Start at login" help={LOGIN_HELP}>
        <Skeleton label="Loading settings" className="h-5 w-9" />
      </SettingsRow>
    );
  }
  return <LoadedSystemRows status={status.data} />;
}

const LOGIN_HELP =
  "Runs in the menu bar so the 8am and 1pm runs happen with the window closed. A run missed while the computer was asleep or off happens as soon as it is back.";

const ADVANCED_FEATURES = [
  {
    name: "Transcripts",
    what: "a button on each proposal opens what the AI engine was given and did while writing it, as JSON: the prompts, the tools it used and every message.",
  },
  {
    name: "Raw chat messages",
    what: "a button in the agent's header opens the open chat's messages as the app keeps them, as JSON: what you wrote and referenced, each tool the agent called with what it was given and returned, and its answers.",
  },
];

function LoadedSystemRows({ status }: { status: Status }) {
  const { reloadStatus } = useWindow();
  const [launch, setLaunch] = useSetting(status.launchAtLogin, settingsApi.setLaunchAtLogin, reloadStatus);
  const [advanced, setAdvanced] = useSetting(status.advanced, settingsApi.setAdvanced, reloadStatus);
  return (
    <>
      <SettingsRow label="Start at login" help={LOGIN_HELP}>
        <Switch label="Start Quorvel when you log in" checked={launch} onChange={(on) => void setLaunch(on)} />
      </SettingsRow>
      <SettingsBlock label="Advanced features" help="Features for looking under the hood, hidden until you turn them on.">
        <Switch label="Show advanced features" text="Show advanced features" checked={advanced} onChange={(on) => void setAdvanced(on)} />
        <ul className="flex list-disc flex-col gap-1 ps-5 text-ui text-body">
          {ADVANCED_FEATURES.map((f) => (
            <li key={f.name}>
              <em className="font-medium text-ink not-italic">{f.name}</em>: {f.what}
            </li>
          ))}
        </ul>
      </SettingsBlock>
    </>
  );
}

function LogsRow() {
  const [busy, act] = useAction();
  return (
    <SettingsRow
      label="Logs"
      help="What the app did on this computer in the last week: each call to Quorvel's server, its live connection, runs and updates, and what failed. Export it to share when you report a problem."
    >
      <Button
        icon="download"
        busy={busy}
        onClick={() =>
          void act(async () => {
            const exported = await logsApi.exportLogs();
            if (exported) done(exportedSentence(exported));
          })
        }
      >
        Export…
      </Button>
    </SettingsRow>
  );
}

const DESKTOP_HELP =
  "Lets your desktop AI app see your leads, activity and runs, and act on them (add leads, run now, change settings). It starts Quorvel if it is not running.";

function DesktopAppBlock() {
  const [setup, reload] = useLoad(claudeDesktopApi.state, "claude-desktop", { topics: [] });
  return (
    <SettingsBlock label="Desktop AI app" help={DESKTOP_HELP}>
      {setup.state === "loading" && <Skeleton label="Loading the desktop app's setup" className="h-7 w-48" />}
      {setup.state === "failed" && <LoadFailure what="the desktop app's setup" />}
      {setup.state === "ready" && <DesktopSetupShown saved={setup.data} reload={reload} />}
      <ByHand />
    </SettingsBlock>
  );
}

function DesktopSetupShown({ saved, reload }: { saved: DesktopSetup; reload: () => Promise<void> }) {
  // The change shows at once; the reload after it shows what the app's configuration really holds.
  const [setup, change] = useSetting(saved, (next: DesktopSetup) => (next.added ? claudeDesktopApi.add() : claudeDesktopApi.remove()), reload);
  if (setup.added && setup.current) {
    return (
      <div className="flex items-center gap-3">
        <span className="min-w-0 flex-1 text-ui text-body">Added. If the app was open, quit and reopen it to start using Quorvel there.</span>
        <Button onClick={() => void change({ ...setup, added: false, current: false })}>Remove</Button>
      </div>
    );
  }
  return (
    <div className="flex flex-col items-start gap-2">
      <Button variant="primary" onClick={() => void change({ ...setup, added: true, current: true })}>
        {setup.added ? "Update in Claude Desktop" : "Add to Claude Desktop"}
      </Button>
      {!setup.installed && (
        <span className="text-ui text-mute">Claude Desktop doesn't seem to be installed on this computer yet. Get it from claude.ai/download.</span>
      )}
    </div>
  );
}

function ByHand() {
  const [open, setOpen] = useState(false);
  return (
    <details open={open} onToggle={(e) => setOpen(e.currentTarget.open)}>
      <summary className="cursor-pointer text-ui text-link">Set it up by hand</summary>
      {open && <ConnectionDetails />}
    </details>
  );
}

function ConnectionDetails() {
  const [connection] = useLoad(claudeDesktopApi.connection, "mcp-connection", { topics: [] });
  return (
    <div className="pt-2">
      {connection.state === "loading" && <Skeleton label="Loading the connection details" className="h-20" />}
      {connection.state === "failed" && <LoadFailure what="the connection details" />}
      {connection.state === "ready" && (
        <CopyBox
          label="In the app, open Settings, Developer, Edit Config, add this to the file, then restart it."
          text={connection.data.claudeDesktop}
        />
      )}
    </div>
  );
}

function ExtensionBlock() {
  const [versions] = useLoad(extensionApi.versions, "extension-versions", { topics: ["settings"] });
  const [busy, act] = useAction();
  const [folder, setFolder] = useState<string | null>(null);
  return (
    <SettingsBlock
      label="Chrome extension"
      help="Shows, beside any LinkedIn profile you open in Chrome, whether they are one of your leads, and adds them in a click."
    >
      {versions.state === "loading" && <Skeleton label="Loading the extension's version" className="h-4 w-64" />}
      {versions.state === "failed" && <LoadFailure what="the extension's version" />}
      {versions.state === "ready" && <p className="text-ui text-body">{extensionLine(versions.data)}</p>}
      {/* A build without the extension has nothing to save: no button that cannot succeed. */}
      {!(versions.state === "ready" && versions.data.bundled === null) && (
        <Button
          variant="primary"
          icon="download"
          busy={busy}
          className="self-start"
          onClick={() => void act(async () => setFolder(await extensionApi.download()))}
        >
          Download extension
        </Button>
      )}
      {folder !== null && <ExtensionGuide folder={folder} />}
    </SettingsBlock>
  );
}

function ExtensionGuide({ folder }: { folder: string }) {
  return (
    <div className="flex flex-col gap-2 text-ui text-body" aria-label="Installing the extension" role="region">
      <p>
        Saved to <span className="font-mono">{folder}</span>, now shown in {fileManagerName()}. In Chrome:
      </p>
      <ol className="flex list-decimal flex-col gap-1 ps-5">
        <li>Open the address below.</li>
        <li>Turn on Developer mode, at the top right.</li>
        <li>Click Load unpacked and choose the Quorvel Extension folder.</li>
      </ol>
      <CopyBox label="Chrome's extensions page" text="chrome://extensions" />
      <p>Already installed? Press reload on its card instead; Chrome reads the new files.</p>
    </div>
  );
}

function VersionRow() {
  const { status } = useWindow();
  if (status.state === "loading") {
    return (
      <SettingsRow label="Version">
        <Skeleton label="Loading the version" className="h-4 w-40" />
      </SettingsRow>
    );
  }
  if (status.state === "failed") return <LoadFailure what="the version" />;
  const { update, version } = status.data;
  return (
    <SettingsRow label="Version" help={updateLine(update, version)}>
      {update.state === "ready" && <RestartButton />}
      {(update.state === "current" || update.state === "unknown") && <CheckButton />}
    </SettingsRow>
  );
}

function RestartButton() {
  const [pressed, setPressed] = useState(false);
  const [, act] = useAction();
  return (
    <Button
      variant="primary"
      disabled={pressed}
      onClick={() => {
        setPressed(true);
        void act(() => updatesApi.installUpdate());
      }}
    >
      Restart now
    </Button>
  );
}

function CheckButton() {
  const { reloadStatus } = useWindow();
  const [busy, act] = useAction();
  return (
    <Button
      busy={busy}
      onClick={() =>
        void act(async () => {
          await updatesApi.checkForUpdate();
          await reloadStatus();
        })
      }
    >
      Check for updates
    </Button>
  );
}
