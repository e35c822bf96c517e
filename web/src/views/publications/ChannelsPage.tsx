import { Button, IconButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { Select } from "../../components/menus";
import { Avatar } from "../../components/people";
import { useLoad, useSetting } from "../../ipc/hooks";
import type { Channel, Member } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { HeaderEnd } from "../../components/frame";
import { useWindow } from "../../components/window";
import { analyticsApi } from "../../api/analytics";
import { visitsApi } from "../../api/visits";
import { publicationsApi } from "../../api/publications";
import { byPlatform, figuresLine, followersLine, WITH_FOLLOWERS } from "./channels";
import { Glyph } from "./glyphs";
import { EmptyList } from "./PublicationRow";
import { PLATFORM_NAMES } from "../../domains/publications/platforms";
import { ownerOf, ownerValue, ZEZARIR_APP } from "../../domains/publications/zezarir";

const openZezarir = () => void run(() => visitsApi.openLink(ZEZARIR_APP));

export default function ChannelsPage() {
  const { members } = useWindow();
  const [channels, reload] = useLoad(() => publicationsApi.channels(), "channels", { topics: ["channels", "settings"] });
  return (
    <div data-view="channels">
      <HeaderEnd>
        <Tooltip label="Manage on Zezarir" hint="Accounts are connected, reconnected and removed on Zezarir's site." side="bottom">
          <Button icon="link" onClick={openZezarir}>
            Manage on Zezarir
          </Button>
        </Tooltip>
      </HeaderEnd>
      {channels.state === "loading" && <Skeleton label="Loading the channels" className="m-4 h-24" />}
      {channels.state === "failed" && <LoadFailure what="the channels" />}
      {channels.state === "ready" &&
        (channels.data.length === 0 ? (
          <EmptyList
            title="No channels yet"
            text="Connect your LinkedIn, X and other accounts in your org's Zezarir account. They show here, ready for your posts."
            action={
              <Button variant="primary" onClick={openZezarir}>
                Connect on Zezarir
              </Button>
            }
          />
        ) : (
          byPlatform(channels.data).map((group) => (
            <section key={group.platform} aria-label={PLATFORM_NAMES[group.platform]} data-platform={group.platform}>
              <h2 className="sticky top-0 z-10 flex items-center gap-2 border-b border-hairline bg-canvas-elevated px-4 py-1.5 text-body-sm font-medium text-ink">
                {group.platform === "linkedin" && <Glyph name="linkedin" />}
                {PLATFORM_NAMES[group.platform]}
                <span className="text-mute">{group.channels.length}</span>
              </h2>
              <ul>
                {group.channels.map((channel) => (
                  <ChannelRow key={channel.platformId} channel={channel} members={members} reload={reload} />
                ))}
              </ul>
            </section>
          ))
        ))}
    </div>
  );
}

function ChannelRow({ channel, members, reload }: { channel: Channel; members: Member[]; reload: () => Promise<void> }) {
  const name = channel.displayName || channel.username || channel.platformId;
  const [owner, setOwner] = useSetting(
    ownerValue(channel.owner),
    (value: string) => publicationsApi.setChannelOwner(channel.platformId, ownerOf(value)),
    reload,
  );
  const options = [
    { value: "nobody", label: "Nobody yet" },
    { value: "org", label: "The org" },
    ...members.map((member) => ({ value: `member:${member.userId}`, label: member.name })),
  ];
  return (
    <li data-channel={channel.platformId} className="group flex items-center gap-3 border-b border-hairline-soft px-4 py-2.5 narrow-wrap">
      <Avatar name={name} tintKey={channel.platformId} picture={channel.profileImageUrl} />
      <div className="flex min-w-0 flex-1 flex-col narrow-text">
        <span className="flex min-w-0 items-baseline gap-2 narrow-wrap">
          <bdi className="truncate text-ui font-medium text-ink">{name}</bdi>
          {channel.username && <bdi className="truncate text-ui text-mute">@{channel.username}</bdi>}
        </span>
        {WITH_FOLLOWERS.has(channel.platform) && <Followers channel={channel.platformId} />}
      </div>
      {channel.profileUrl && (
        <span className="opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
          <IconButton size="sm" icon="link" label="Open the profile" onClick={() => void run(() => visitsApi.openLink(channel.profileUrl ?? ""))} />
        </span>
      )}
      {channel.connectionStatus === "reconnect_required" && (
        <Button icon="alert" className="text-warning" onClick={openZezarir}>
          Reconnect on Zezarir
        </Button>
      )}
      <div className="w-44 shrink-0 @max-[44em]/view:w-full">
        <Select label={`Whose ${name} is`} value={owner} options={options} onChange={(value) => void setOwner(value)} />
      </div>
    </li>
  );
}

/** The channel's followers, read quietly: nothing shows when they cannot be read. */
function Followers({ channel }: { channel: string }) {
  const [stats] = useLoad(() => analyticsApi.channelStats(channel), ["channel-stats", channel], { topics: ["channels"], quiet: true });
  if (stats.state !== "ready") return null;
  const line = followersLine(stats.data.followers, stats.data.totals);
  if (line === null) return null;
  const totals = stats.data.totals ? figuresLine(stats.data.totals) : "";
  const text = (
    <span tabIndex={0} data-followers className="truncate text-body-sm text-mute">
      {line}
    </span>
  );
  return totals ? <Tooltip label={`All its posts: ${totals}`}>{text}</Tooltip> : text;
}
