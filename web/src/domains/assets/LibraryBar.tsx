import { useEffect, useState } from "react";
import { z } from "zod";
import { Skeleton } from "../../components/status";
import { ChoicePill } from "../../components/choices";
import { LoadFailure } from "../../components/feedback";
import { Icon } from "../../components/icons";
import { Select } from "../../components/menus";
import type { ContentTag } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { rememberedGet, rememberedSet } from "../../lib/storage";

// The bar over the library and the refs: a kind choice kept on the computer, a tag choice and a
// search used once typing pauses.

const SEARCH_PAUSE = 300;

/** The value once it has stayed the same for the pause. */
export function useSettled(value: string, pause = SEARCH_PAUSE): string {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), pause);
    return () => clearTimeout(timer);
  }, [value, pause]);
  return settled;
}

/** A kind choice remembered under its name; a stored value not among the kinds reads as the first. */
export function useRememberedKind<K extends string>(name: string, kinds: readonly K[]): [K, (kind: K) => void] {
  const [kind, setKind] = useState<K>(() => rememberedGet(name, z.enum(kinds as [K, ...K[]]), kinds[0]) as K);
  return [
    kind,
    (next: K) => {
      rememberedSet(name, next);
      setKind(next);
    },
  ];
}

export function KindChoice<K extends string>({ label, kinds, value, onChange }: { label: string; kinds: readonly { value: K; label: string }[]; value: K; onChange: (kind: K) => void }) {
  return (
    <div role="group" aria-label={label} className="flex flex-wrap items-center gap-1">
      {kinds.map((kind) => (
        <ChoicePill key={kind.value} label={kind.label} active={kind.value === value} onClick={() => onChange(kind.value)} />
      ))}
    </div>
  );
}

const ANY = "";

export function TagChoice({ tags, value, onChange }: { tags: readonly ContentTag[]; value: string | null; onChange: (tag: string | null) => void }) {
  if (tags.length === 0) return null;
  return (
    <Select
      label="Tag"
      value={value ?? ANY}
      options={[{ value: ANY, label: "Any tag" }, ...tags.map((tag) => ({ value: tag.id, label: tag.name }))]}
      onChange={(chosen) => onChange(chosen === ANY ? null : chosen)}
    />
  );
}

export function SearchBox({ label, value, onChange }: { label: string; value: string; onChange: (text: string) => void }) {
  return (
    <label className="relative inline-flex items-center">
      <span className="pointer-events-none absolute start-2 text-mute">
        <Icon name="search" size={14} />
      </span>
      <input
        type="search"
        aria-label={label}
        placeholder={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="h-7 w-56 max-w-full rounded-full border border-hairline bg-transparent ps-7 pe-3 text-ui text-ink placeholder:text-mute"
      />
    </label>
  );
}

/** A group's sticky heading with its count. */
export function GroupHeading({ name, count }: { name: string; count: number }) {
  return (
    <h2 className="sticky top-0 z-10 flex items-center gap-2 bg-canvas py-1.5 text-body-sm font-medium text-mute">
      <span>{name}</span>
      <span data-count>{count}</span>
    </h2>
  );
}

/** A list's placeholder rows while it loads, and its failure, both named for what it lists. */
export function ListState({ state, what }: { state: "loading" | "failed" | "ready"; what: string }) {
  if (state === "failed") return <LoadFailure what={what} />;
  if (state !== "loading") return null;
  return (
    <div className="flex flex-col gap-2">
      {[0, 1, 2].map((n) => (
        <Skeleton key={n} label={`Loading ${what}`} className="h-12" />
      ))}
    </div>
  );
}

/**
 * The ids hidden while their removal is under way: a row goes at once, and a refusal brings it back
 * with the list's next read.
 */
export function useRemoving(reload: () => unknown): [ReadonlySet<string>, (id: string, removal: () => Promise<unknown>) => Promise<void>] {
  const [removed, setRemoved] = useState<ReadonlySet<string>>(new Set());
  const remove = async (id: string, removal: () => Promise<unknown>) => {
    setRemoved((now) => new Set(now).add(id));
    await run(removal);
    await reload();
    setRemoved((now) => {
      const next = new Set(now);
      next.delete(id);
      return next;
    });
  };
  return [removed, remove];
}
