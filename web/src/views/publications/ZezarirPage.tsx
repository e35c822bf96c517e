import { useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { Field } from "../../components/fields";
import { useAddForm } from "../../components/forms";
import { FilterChips, FilterMenu, type IconedGroup } from "../../components/filters";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { Select } from "../../components/menus";
import { Avatar } from "../../components/people";
import { useOptimisticRows } from "../../components/rows";
import { useLoad, useSetting } from "../../ipc/hooks";
import type { Member, ZezarirAccount, ZezarirKey } from "../../ipc/generated";
import { error, run } from "../../ipc/toasts";
import { useWindow } from "../../components/window";
import { visitsApi } from "../../api/visits";
import { publicationsApi } from "../../api/publications";
import { PLATFORM_NAMES } from "../../domains/publications/platforms";
import { accountName, keyChange, ownerOf, ownerValue, platformCounts, sameAsSentence, ZEZARIR_APP } from "../../domains/publications/zezarir";

const KEYS_HELP =
  "Every key is the org's. Its posts go out through the one that publishes; each key's accounts are read from Zezarir as it is added, and again every 10 minutes. Only a hint of each key shows: the key itself never leaves Quorvel's server.";
const ACCOUNTS_HELP =
  "Every account the org's keys reach, once each however many keys reach it. Whose each is decides whose voice the agent writes in on it: a member takes a free one as theirs, an admin gives any.";
const ALL = "all";
const NO_KEYS: readonly ZezarirKey[] = [];
let nextPending = 1;

export default function ZezarirPage() {
  const { account } = useWindow();
  if (account.state !== "signed-in" || account.org === null) return <LoadFailure what="the org's Zezarir keys" />;
  const admin = account.orgs.find((org) => org.id === account.org)?.role === "admin";
  return <Zezarir admin={admin} />;
}

function Zezarir({ admin }: { admin: boolean }) {
  const [keys, reloadKeys] = useLoad(() => publicationsApi.zezarirKeys(), "zezarir-keys", { topics: ["settings"] });
  const [accounts, reloadAccounts] = useLoad(() => publicationsApi.zezarirAccounts({ platform: null, key: null }), "zezarir-accounts", {
    topics: ["settings"],
  });
  const reloadBoth = async () => {
    await Promise.all([reloadKeys(), reloadAccounts()]);
  };
  const names = new Map((keys.state === "ready" ? keys.data : NO_KEYS).map((key) => [key.id, key.name]));
  return (
    <>
      <Keys admin={admin} keys={keys.state === "ready" ? keys.data : null} failed={keys.state === "failed"} reload={reloadBoth} />
      <Accounts accounts={accounts.state === "ready" ? accounts.data : null} failed={accounts.state === "failed"} keyNames={names} reload={reloadAccounts} />
    </>
  );
}

function Keys({ admin, keys, failed, reload }: { admin: boolean; keys: ZezarirKey[] | null; failed: boolean; reload: () => Promise<void> }) {
  const rows = useOptimisticRows(keys ?? NO_KEYS, (key) => key.id, reload);
  const [editing, setEditing] = useState<string | null>(null);
  const [syncing, setSyncing] = useState<ReadonlySet<string>>(new Set());
  const refresh = async (id: string) => {
    setSyncing((now) => new Set(now).add(id));
    try {
      if (await run(() => publicationsApi.syncZezarirKey(id))) await reload();
    } finally {
      setSyncing((now) => new Set([...now].filter((other) => other !== id)));
    }
  };
  const publish = (id: string) =>
    void rows.change(
      (now) => now.map((key) => ({ ...key, publishes: key.id === id })),
      () => publicationsApi.updateZezarirKey(id, { name: null, key: null, publishes: true }),
    );
  const add = async (name: string, secret: string) => {
    const shown: ZezarirKey = {
      id: `pending-${nextPending++}`,
      name: name.trim(),
      hint: `…${secret.trim().slice(-4)}`,
      publishes: !rows.rows.some((key) => key.publishes),
      status: "working",
      syncedAt: null,
      createdBy: "",
      createdAt: Date.now(),
      updatedAt: Date.now(),
    };
    return rows.add(shown, async () => {
      const added = await publicationsApi.addZezarirKey(name, secret);
      const same = sameAsSentence(added.sameAs);
      if (same) error(same);
    });
  };
  const body = () => {
    if (failed) return <LoadFailure what="the Zezarir keys" />;
    if (keys === null) return <Skeleton label="Loading the Zezarir keys" className="m-3 h-12" />;
    if (rows.rows.length === 0) {
      return (
        <p className="px-4 py-3 text-ui text-mute">
          {admin
            ? "No keys yet. Make one in Zezarir's web app, under Settings, then API, and add it below: the first one publishes the org's posts."
            : "No keys yet: an admin of the org adds them."}
        </p>
      );
    }
    return rows.rows.map((key) => {
      if (editing === key.id && admin) {
        return (
          <EditKey
            key={key.id}
            zezarirKey={key}
            close={() => setEditing(null)}
            save={(name, value) => {
              setEditing(null);
              const change = keyChange(key, name, value);
              if (change.name === null && change.key === null) return;
              void rows.update(key.id, (row) => ({ ...row, name: name.trim() }), () => publicationsApi.updateZezarirKey(key.id, change));
            }}
          />
        );
      }
      return (
        <SettingsRow key={key.id} label={key.name} help={key.hint}>
          {key.publishes && <span className="rounded-full bg-hairline-soft px-2 text-body-sm text-ink">Publishes</span>}
          {key.status === "refused" && <span className="rounded-full bg-hairline-soft px-2 text-body-sm text-danger">Refused</span>}
          {/* A key added a moment ago has nothing to act on until the back end confirms it. */}
          {!rows.isAdded(key.id) && (
            <>
              {admin && !key.publishes && (
                <IconButton
                  icon="upload"
                  label={`Publish through ${key.name}`}
                  hint="The org's posts go out through this key's Zezarir from now on."
                  onClick={() => publish(key.id)}
                />
              )}
              <IconButton icon="retry" label={`Refresh ${key.name}`} hint="Reads its accounts from Zezarir now." disabled={syncing.has(key.id)} onClick={() => void refresh(key.id)} />
              {admin && (
                <>
                  <IconButton icon="edit" label={`Edit ${key.name}`} onClick={() => setEditing(key.id)} />
                  <IconButton
                    icon="trash"
                    label={`Remove ${key.name}`}
                    hint="Its accounts stay, reached by the org's other keys or by none."
                    onClick={() => void rows.hide(key.id, () => publicationsApi.deleteZezarirKey(key.id))}
                  />
                </>
              )}
            </>
          )}
        </SettingsRow>
      );
    });
  };
  return (
    <SettingsSection title="Keys" help={KEYS_HELP}>
      {body()}
      {/* Hidden, not unmounted, while the keys load or fail to, so what was typed stays. */}
      {admin && (
        <div hidden={keys === null}>
          <AddKey add={add} />
        </div>
      )}
    </SettingsSection>
  );
}

function EditKey({ zezarirKey, save, close }: { zezarirKey: ZezarirKey; save: (name: string, value: string) => void; close: () => void }) {
  const [name, setName] = useState(zezarirKey.name);
  const [value, setValue] = useState("");
  return (
    <SettingsBlock label={`Edit ${zezarirKey.name}`}>
      <Field label="The key's name" value={name} onChange={setName} />
      <Field
        label="A new value for the key"
        type="password"
        autoComplete="off"
        placeholder="Optional: a new key from Zezarir's web app, to replace this one"
        value={value}
        onChange={setValue}
      />
      <div className="flex justify-end gap-2">
        <Button onClick={close}>Cancel</Button>
        <Button variant="primary" disabled={name.trim().length === 0} onClick={() => save(name, value)}>
          Save
        </Button>
      </div>
    </SettingsBlock>
  );
}

function AddKey({ add }: { add: (name: string, secret: string) => Promise<boolean> }) {
  const form = useAddForm({ name: "", secret: "" });
  const { name, secret } = form.values;
  const ready = name.trim().length > 0 && secret.trim().length > 0;
  return (
    <SettingsBlock label="Add a key" help="Make one in Zezarir's web app, under Settings, then API.">
      <Field label="The key's name" placeholder="What the org calls it, e.g. Agency" value={name} onChange={form.set("name")} />
      <Field label="The Zezarir key" type="password" mono autoComplete="off" spellCheck={false} placeholder="zz_live_4f9c2a7e1b8d3c6a5e0f9b2d7c4a1e8f" value={secret} onChange={form.set("secret")} />
      <div className="flex justify-end">
        <Button icon="plus" disabled={!ready} onClick={() => void form.send((typed) => add(typed.name, typed.secret))}>
          Add key
        </Button>
      </div>
    </SettingsBlock>
  );
}

function platformGroup(accounts: readonly ZezarirAccount[], value: string): IconedGroup {
  return {
    key: "platform",
    label: "Platform",
    icon: "filter",
    kind: "single",
    all: ALL,
    value,
    options: [
      { value: ALL, label: "All platforms", count: accounts.length },
      ...platformCounts(accounts).map(({ platform, count }) => ({ value: platform, label: PLATFORM_NAMES[platform], count })),
    ],
  };
}

function Accounts({ accounts, failed, keyNames, reload }: { accounts: ZezarirAccount[] | null; failed: boolean; keyNames: ReadonlyMap<string, string>; reload: () => Promise<void> }) {
  const [platform, setPlatform] = useState<string>(ALL);
  const group = platformGroup(accounts ?? [], platform);
  const choose = (changed: IconedGroup) => setPlatform(changed.kind === "single" ? changed.value : ALL);
  const shown = (accounts ?? []).filter((account) => platform === ALL || account.platform === platform);
  const body = () => {
    if (failed) return <LoadFailure what="the accounts" />;
    if (accounts === null) return <Skeleton label="Loading the accounts" className="m-3 h-12" />;
    if (accounts.length === 0) {
      return <p className="px-4 py-3 text-ui text-mute">No accounts yet: connect them on Zezarir's web app, then add its key above.</p>;
    }
    return shown.map((account) => <AccountRow key={account.id} account={account} keyNames={keyNames} reload={reload} />);
  };
  return (
    <SettingsSection title="Accounts" help={ACCOUNTS_HELP} action={<FilterMenu groups={[group]} onChange={choose} />}>
      {platform !== ALL && (
        <div className="px-4 py-2">
          <FilterChips groups={[group]} onChange={choose} />
        </div>
      )}
      {body()}
    </SettingsSection>
  );
}

function ownerOptions(members: readonly Member[]) {
  return [
    { value: ownerValue(null), label: "Nobody yet" },
    { value: ownerValue({ kind: "org" }), label: "The org" },
    ...members.map((member) => ({ value: ownerValue({ kind: "member", memberId: member.userId }), label: member.name })),
  ];
}

function AccountRow({ account, keyNames, reload }: { account: ZezarirAccount; keyNames: ReadonlyMap<string, string>; reload: () => Promise<void> }) {
  const { members } = useWindow();
  const [owner, setOwner] = useSetting(ownerValue(account.owner), (value: string) => publicationsApi.setZezarirAccountOwner(account.id, ownerOf(value)), reload);
  const name = accountName(account);
  const reaching = account.keyIds.flatMap((id) => keyNames.get(id) ?? []);
  return (
    // Faded when no key reaches it: its face and name, its words still readable.
    <div aria-label={name} role="group" data-faded={reaching.length === 0 || undefined} className="flex min-h-[60px] items-center gap-3 px-4 py-2 narrow-wrap">
      <span className={cx("inline-flex", reaching.length === 0 && "opacity-60")}>
        <Avatar name={name} picture={account.pictureUrl} tintKey={account.id} size="sm" />
      </span>
      <div className="min-w-0 flex-1 narrow-text">
        <div className="flex items-center gap-1.5">
          <bdi className={cx("truncate text-body-md", reaching.length === 0 ? "text-mute" : "text-ink")}>{name}</bdi>
          {account.platform === "linkedin" && <LinkedInMark />}
        </div>
        <div className="truncate text-ui text-mute">
          {PLATFORM_NAMES[account.platform]} · {reaching.length > 0 ? reaching.join(", ") : "reached by no key"}
        </div>
      </div>
      {account.connectionStatus === "reconnect_required" && (
        <Button icon="alert" className="text-warning" onClick={() => void run(() => visitsApi.openLink(ZEZARIR_APP))}>
          Reconnect on Zezarir
        </Button>
      )}
      {members.length > 0 && <Select label={`Whose ${name} is`} value={owner} options={ownerOptions(members)} onChange={(value) => void setOwner(value)} />}
    </div>
  );
}

function LinkedInMark() {
  return (
    <span role="img" aria-label="LinkedIn" className="inline-flex size-3.5 items-center justify-center rounded-[3px] bg-[#0a66c2] text-[9px] leading-none font-bold text-white">
      in
    </span>
  );
}
