import { useEffect } from "react";
import { Avatar } from "./people";
import { Tooltip } from "./tooltips";
import { holdPresences, othersOn, presenceNames, presenceSentence, usePresences, signedInMember } from "../ipc/presence";
import { pictureAddress } from "../lib/files";
import type { Member } from "../ipc/generated";

const SHOWN = 3;

/** Up to three faces of the other members who have the item open, then "+N". */
export function PresenceFaces({ item, members }: { item: { kind: string; id: string }; members: readonly Member[] }) {
  useEffect(() => holdPresences(), []);
  const list = usePresences();
  const ids = othersOn(list, item, signedInMember());
  if (ids.length === 0) return null;
  const names = presenceNames(ids, members);
  const others = ids.map((id, i) => ({ id, name: names[i], member: members.find((m) => m.userId === id) }));
  const name = (entry: (typeof others)[number]) => entry.name;
  const shown = others.slice(0, SHOWN);
  const rest = others.slice(SHOWN);
  return (
    <span role="group" aria-label={presenceSentence(names)} className="inline-flex items-center -space-x-1">
      {shown.map((entry) => (
        <Tooltip key={entry.id} label={name(entry)} hint="Has it open" side="bottom">
          <span tabIndex={0} className="rounded-full ring-2 ring-canvas">
            <Avatar name={name(entry)} tintKey={entry.id} picture={entry.member ? pictureAddress(entry.id, entry.member.pictureAt) : null} size="sm" />
          </span>
        </Tooltip>
      ))}
      {rest.length > 0 && (
        <Tooltip label={rest.map(name).join(", ")} hint="Have it open" side="bottom">
          <span tabIndex={0} className="inline-flex size-6 items-center justify-center rounded-full bg-hairline-soft text-body-sm text-body ring-2 ring-canvas">
            +{rest.length}
          </span>
        </Tooltip>
      )}
    </span>
  );
}
