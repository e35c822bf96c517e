import { Skeleton } from "../../../components/status";
import { LoadFailure } from "../../../components/feedback";
import { Icon } from "../../../components/icons";
import { Avatar } from "../../../components/people";
import type { Channel } from "../../../ipc/generated";
import type { LoadState } from "../../../ipc/hooks";
import { run } from "../../../ipc/toasts";
import { visitsApi } from "../../../api/visits";
import { ZEZARIR_APP } from "../../../domains/publications/zezarir";
import { PLATFORM_NAMES } from "../../../domains/publications/platforms";
import { channelName } from "./rules";

/** "Where it goes": the org's channels, each a toggle. */
export function Channels({ state, chosen, onChoose }: { state: LoadState<Channel[]>; chosen: readonly string[]; onChoose: (channels: string[]) => void }) {
  return (
    <section aria-label="Where it goes" className="flex flex-col gap-2">
      <h3 className="text-ui font-medium text-ink">Where it goes</h3>
      <ChannelList state={state} chosen={chosen} onChoose={onChoose} />
    </section>
  );
}

function ChannelList({ state, chosen, onChoose }: { state: LoadState<Channel[]>; chosen: readonly string[]; onChoose: (channels: string[]) => void }) {
  if (state.state === "loading") return <Skeleton label="Loading the channels" className="h-16" />;
  if (state.state === "failed") return <LoadFailure what="the channels from Zezarir" />;
  if (state.data.length === 0) {
    return (
      <p className="text-body-sm text-mute">
        No channels yet.{" "}
        <button type="button" className="text-link hover:underline" onClick={() => void run(visitsApi.openLink(ZEZARIR_APP))}>
          Connect your accounts on Zezarir
        </button>
        , and they show here.
      </p>
    );
  }
  const toggle = (channel: Channel) => {
    const on = chosen.includes(channel.platformId);
    // Kept in the order of the list, whatever order they were chosen in.
    onChoose(state.data.map((c) => c.platformId).filter((p) => (p === channel.platformId ? !on : chosen.includes(p))));
  };
  return (
    <ul className="flex flex-col gap-1">
      {state.data.map((channel) => {
        const on = chosen.includes(channel.platformId);
        const name = channelName(channel);
        return (
          <li key={channel.platformId}>
            <button
              type="button"
              aria-pressed={on}
              onClick={() => toggle(channel)}
              className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-start hover:bg-hairline-soft"
            >
              <span className={on ? "" : "opacity-50 grayscale"}>
                <Avatar name={name} picture={channel.profileImageUrl} size="sm" />
              </span>
              <span className="flex min-w-0 flex-1 flex-col">
                <span className="truncate text-ui text-ink">{name}</span>
                {/* Named by what it shows: "{name} on {platform}". */}
                <span className="sr-only"> on </span>
                <span className="flex items-center gap-1 text-body-sm text-mute">
                  {channel.platform === "linkedin" && <span aria-hidden className="rounded-sm bg-primary px-0.5 text-[9px] font-bold text-on-primary before:content-['in']" />}
                  {PLATFORM_NAMES[channel.platform]}
                </span>
              </span>
              {channel.connectionStatus === "reconnect_required" && (
                <span role="img" aria-label="Reconnect it on Zezarir to post" title="Reconnect it on Zezarir to post" className="text-warning">
                  <Icon name="alert" />
                </span>
              )}
              {on && <Icon name="check" className="text-accent" />}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
