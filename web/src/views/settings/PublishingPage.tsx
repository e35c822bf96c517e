import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Switch } from "../../components/choices";
import { LoadFailure } from "../../components/feedback";
import { SettingsBlock, SettingsRow, SettingsSection, WithStatus } from "../../components/layout";
import { Avatar } from "../../components/people";
import { useLoad, useSetting } from "../../ipc/hooks";
import { NumberForm } from "../../components/NumberForm";
import { useWindow } from "../../components/window";
import { publicationsApi } from "../../api/publications";
import { accountName, commentableAccounts, paceLine, queuedSentence, zezarirUsable } from "../../domains/publications/zezarir";
import type { Status } from "../../api/status";
import { settingsApi } from "../../api/settings";

const ZEZARIR_HELP =
  "Approved comments are posted through Zezarir, one at a time, 10 to 20 minutes apart, at any hour; Post now posts at once. When LinkedIn limits your account, Quorvel pauses it, spaces the rest further apart and moves your queue to match, then eases back on its own.";
const SCHEDULING_HELP =
  "The reactions, reposts and comments you schedule go out on LinkedIn through Zezarir, paced in the queue. Turn this off to react, repost and comment on LinkedIn yourself: nothing can be scheduled, and the queue pauses until you turn it back on.";
const KEPT_HELP = "Turning this off stops scheduling new ones; those scheduled already still go out, unless you cancel them in Schedules.";
const LIMIT_HELP =
  "At most this many of one lead's posts and comments are engaged with a day, each counted once however many parts it has; the rest wait for the next day with room. With 3, ten scheduled for one person go out over four days. Post now is not held to it.";
const LIMIT_LABEL = "Posts and comments per person a day";
/** What turning the limit on writes, whatever it was before. */
const LIMIT_ON = 3;

export default function PublishingPage() {
  return <WithStatus>{(status) => <Publishing status={status} />}</WithStatus>;
}

function Publishing({ status }: { status: Status }) {
  const { reloadStatus } = useWindow();
  const [mock, setMock] = useSetting(status.mockZezarir, (on: boolean | null) => settingsApi.setMockZezarir(on === true), reloadStatus);
  const [platform, setPlatform] = useSetting(status.zezarirPlatform, (id: string | null) => (id === null ? Promise.resolve(null) : publicationsApi.setZezarirPlatform(id)), reloadStatus);
  const [scheduling, setScheduling] = useSetting(status.scheduling, settingsApi.setScheduling, reloadStatus);
  const [autoReact, setAutoReact] = useSetting(status.autoReact, settingsApi.setAutoReact, reloadStatus);
  const [autoRepost, setAutoRepost] = useSetting(status.autoRepost, settingsApi.setAutoRepost, reloadStatus);
  const [limit, setLimit] = useSetting(status.dailyLimit, settingsApi.setDailyLimit, reloadStatus);
  const usable = zezarirUsable({ mockZezarir: mock, zezarirKeyHint: status.zezarirKeyHint });
  const queued = queuedSentence(status.queued, !usable || platform === null);
  const pace = paceLine(status.pace);
  return (
    <>
      <SettingsSection title="Zezarir" help={ZEZARIR_HELP}>
        {mock !== null && (
          <SettingsRow
            label="Use a mocked Zezarir"
            help="For developing: the local API answers in Zezarir's place, with pretend channels and LinkedIn accounts, and what you schedule is recorded as done without reaching Zezarir or LinkedIn. Switching forgets the LinkedIn account you chose."
          >
            <Switch label="Use a mocked Zezarir" checked={mock} onChange={(on) => void setMock(on)} />
          </SettingsRow>
        )}
        <SettingsRow label="Keys" help="The org's Zezarir keys, and the accounts they reach, are in Settings → Zezarir." />
        {usable && <YourAccount platform={platform} choose={(id) => void setPlatform(id)} />}
        {queued && <p className="px-4 py-3 text-ui text-body">{queued}</p>}
      </SettingsSection>
      <SettingsSection title="Scheduling">
        {pace && <p className={pace.tone === "paused" ? "px-4 py-3 text-ui font-medium text-warning" : "px-4 py-3 text-ui text-mute"}>{pace.text}</p>}
        <SettingsRow label="Schedule through Zezarir" help={SCHEDULING_HELP}>
          <Switch label="Schedule through Zezarir" checked={scheduling} onChange={(on) => void setScheduling(on)} />
        </SettingsRow>
        {scheduling && (
          <>
            <SettingsRow
              label="React on its own"
              help={`Every post gets a reaction. With this on, the one Quorvel suggests is scheduled as soon as it suggests it, without waiting for you; a suggested comment still waits for you. ${KEPT_HELP}`}
            >
              <Switch label="React on its own" checked={autoReact} onChange={(on) => void setAutoReact(on)} />
            </SettingsRow>
            <SettingsRow label="Repost on its own" help={`When Quorvel suggests reposting a post, the repost is scheduled at once, without waiting for you. ${KEPT_HELP}`}>
              <Switch label="Repost on its own" checked={autoRepost} onChange={(on) => void setAutoRepost(on)} />
            </SettingsRow>
            <SettingsRow label="Limit per person a day" help={LIMIT_HELP}>
              <Switch label="Limit per person a day" checked={limit !== null} onChange={(on) => void setLimit(on ? LIMIT_ON : null)} />
            </SettingsRow>
            {limit !== null && (
              <SettingsRow label={LIMIT_LABEL}>
                <NumberForm label={LIMIT_LABEL} value={limit} min={1} max={50} save={setLimit} />
              </SettingsRow>
            )}
          </>
        )}
      </SettingsSection>
    </>
  );
}

function YourAccount({ platform, choose }: { platform: string | null; choose: (platformId: string) => void }) {
  const { account } = useWindow();
  const [accounts] = useLoad(() => publicationsApi.zezarirAccounts({ platform: "linkedin", key: null }), "zezarir-accounts:linkedin", { topics: ["settings"] });
  const userId = account.state === "signed-in" ? account.user.id : "";
  const body = () => {
    if (accounts.state === "loading") return <Skeleton label="Loading the org's LinkedIn accounts" className="h-12" />;
    if (accounts.state === "failed") return <LoadFailure what="the org's LinkedIn accounts" />;
    const shown = commentableAccounts(accounts.data, userId);
    if (shown.length === 0) {
      return (
        <p className="text-ui text-mute">
          None of the org's LinkedIn accounts is free. Connect yours on Zezarir's web app; then an admin adds its key in Settings → Zezarir.
        </p>
      );
    }
    return (
      <ul className="flex flex-col gap-2">
        {shown.map((each) => {
          const name = accountName(each);
          return (
            <li key={each.id} aria-label={name} className="flex items-center gap-3">
              <Avatar name={name} picture={each.pictureUrl} tintKey={each.id} size="md" />
              <div className="min-w-0 flex-1">
                <bdi className="block truncate text-body-md text-ink">{name}</bdi>
                {each.connectionStatus === "reconnect_required" && (
                  <span className="block text-ui text-warning">Zezarir lost this account: reconnect it on Zezarir's web app to comment as it.</span>
                )}
              </div>
              {each.platformId === platform ? (
                <span className="text-ui text-mute">Comments as this account</span>
              ) : (
                <Button onClick={() => choose(each.platformId)}>Use</Button>
              )}
            </li>
          );
        })}
      </ul>
    );
  };
  return (
    <SettingsBlock
      label="Your LinkedIn account"
      help="The account your engagements go out as: one of the org's, through any key reaching it, free or already yours. Choosing it makes it yours."
    >
      {body()}
    </SettingsBlock>
  );
}
