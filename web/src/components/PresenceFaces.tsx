import { useEffect } from "react";
import { Avatar } from "./people";
import { Tooltip } from "./tooltips";
import { holdPresences, othersOn, presenceNames, presenceSentence, usePresences, signedInMember } from "../ipc/presence";
import { pictureAddress } from "../lib/files";
import type { Member } from "../ipc/generated";

const SHOWN = 3;

/** Up to three faces of the other members who have the item open, then "+N". */
export function PresenceFaces({ item, members }: { item: { kind: string; id: string }; members: readonly Member[] }) {
  const presentOn = usePresentOn(item.kind);
  return <FacesOf ids={presentOn(item.id)} members={members} />;
}

const NOBODY: readonly string[] = [];

/**
 * For a long list, which holds the members' presences once for all its rows: the other members who
 * have each item open, the same empty list for every item nobody else has open.
 */
export function usePresentOn(kind: string): (id: string) => readonly string[] {
  useEffect(() => holdPresences(), []);
  const list = usePresences();
  const self = signedInMember();
  return (id) => {
    const ids = othersOn(list, { kind, id }, self);
    return ids.length === 0 ? NOBODY : ids;
  };
}

/** The faces of `ids`, the other members who have an item open: up to three, then "+N". */
export function FacesOf({ ids, members }: { ids: readonly string[]; members: readonly Member[] }) {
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
