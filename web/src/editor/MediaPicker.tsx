// The panel that picks files from the org's media library, or hands over to the system's file dialog.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { cx } from "../components/cx";
import { MoreSentinel } from "../components/feedback";
import { useTabStaysInside } from "../components/focus";
import { Icon } from "../components/icons";
import { sentenceOf } from "../ipc/call";
import type { Embed, MediaKind, MediaLibrary } from "./types";

export type MediaPickerProps = {
  library: MediaLibrary;
  /** Where the panel opens, under this box. */
  anchor: DOMRect;
  /** Images and videos only: the upload asks the system for those alone. */
  media: boolean;
  onPick: (embeds: Embed[]) => void;
  onClose: () => void;
  /** When the caller chooses files from the computer itself, the picker closes and passes the request on. */
  onUpload?: () => void;
};

const KINDS: { label: string; kind: MediaKind | null }[] = [
  { label: "All", kind: null },
  { label: "Images", kind: "image" },
  { label: "Videos", kind: "video" },
  { label: "Files", kind: "file" },
];

const SEARCH_WAIT_MS = 200;
const COLUMNS = 3;

type Listing = { state: "loading" } | { state: "failed" } | { state: "ready"; items: Embed[]; next: string | null };

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 && dot < name.length - 1 ? name.slice(dot + 1).toUpperCase() : "file";
}

function Tile({ embed }: { embed: Embed }) {
  if (embed.kind === "image") return <img src={embed.url} alt={embed.alt ?? embed.name} className="size-full object-cover" />;
  if (embed.kind === "video") return <video src={`${embed.url}#t=0.1`} preload="metadata" muted className="size-full object-cover" aria-hidden="true" />;
  return (
    <span className="flex size-full flex-col items-center justify-center gap-1 text-mute">
      <Icon name="page" />
      <span className="font-mono text-body-sm">{extensionOf(embed.name)}</span>
    </span>
  );
}

export function MediaPicker({ library, anchor, media, onPick, onClose, onUpload }: MediaPickerProps) {
  const [typed, setTyped] = useState("");
  const [search, setSearch] = useState("");
  const [kind, setKind] = useState<MediaKind | null>(null);
  const [listing, setListing] = useState<Listing>({ state: "loading" });
  const [refetched, setRefetched] = useState(0);
  const panel = useRef<HTMLDivElement>(null);
  useTabStaysInside(panel);
  const searchBox = useRef<HTMLInputElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const asked = useRef(0);

  useEffect(() => {
    const timer = setTimeout(() => setSearch(typed.trim()), SEARCH_WAIT_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  useEffect(() => library.onChange(() => setRefetched((n) => n + 1)), [library]);

  const load = useCallback(
    (from: string | null) => {
      const ask = ++asked.current;
      if (from === null) setListing({ state: "loading" });
      library.browse(kind, search, from).then(
        (page) => {
          if (ask !== asked.current) return;
          setListing((held) => ({ state: "ready", items: from !== null && held.state === "ready" ? [...held.items, ...page.items] : page.items, next: page.next }));
        },
        () => ask === asked.current && setListing({ state: "failed" }),
      );
    },
    [library, kind, search],
  );

  useEffect(() => load(null), [load, refetched]);

  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    searchBox.current?.focus();
    const outside = (event: PointerEvent) => {
      if (panel.current && !panel.current.contains(event.target as Node)) close.current();
    };
    document.addEventListener("pointerdown", outside, true);
    return () => document.removeEventListener("pointerdown", outside, true);
  }, []);

  const [style, setStyle] = useState<React.CSSProperties>({ top: anchor.bottom + 6, left: anchor.left });
  useLayoutEffect(() => {
    const width = panel.current?.offsetWidth ?? 0;
    const left = Math.max(16, Math.min(anchor.left, window.innerWidth - width - 16));
    // Below the caret, or above it where the room below is the smaller: never past the window.
    const below = window.innerHeight - (anchor.bottom + 6) - 16;
    const above = anchor.top - 6 - 16;
    const room = Math.max(0, below >= above ? below : above);
    const place = below >= above ? { top: anchor.bottom + 6 } : { bottom: window.innerHeight - (anchor.top - 6) };
    setStyle({ ...place, left, maxHeight: `min(32rem, ${room}px)` });
  }, [anchor]);

  const shown = listing.state === "ready" ? (media ? listing.items.filter((item) => item.kind !== "file") : listing.items) : [];
  const tiles = () => [...(grid.current?.querySelectorAll<HTMLButtonElement>("[data-tile]") ?? [])];

  const upload = async () => {
    if (onUpload) {
      onClose();
      onUpload();
      return;
    }
    try {
      const chosen = await library.pick(media);
      if (chosen.length > 0) onPick(chosen);
    } catch (failure) {
      library.report(sentenceOf(failure));
    }
  };

  const empty = search.length > 0 ? `Nothing matches “${search}”.` : "Nothing here yet: upload a file below.";

  return createPortal(
    <div
      ref={panel}
      role="dialog"
      aria-label="Pick from the library"
      style={style}
      className="fixed z-[70] flex w-[36rem] max-w-[calc(100vw-2rem)] flex-col gap-2 overflow-y-auto rounded-lg bg-popover p-2 shadow-lg ring-1 ring-hairline"
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          onClose();
        }
      }}
    >
      <input
        ref={searchBox}
        type="search"
        aria-label="Search the library"
        placeholder="Search the library…"
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && shown.length > 0) {
            event.preventDefault();
            onPick([shown[0]]);
          } else if (event.key === "ArrowDown") {
            event.preventDefault();
            tiles()[0]?.focus();
          }
        }}
        className="h-8 w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
      />
      <div className="flex gap-1" role="group" aria-label="Kind">
        {KINDS.map((choice) => (
          <button
            key={choice.label}
            type="button"
            aria-pressed={kind === choice.kind}
            onClick={() => setKind(choice.kind)}
            className={cx("h-6 rounded-full px-2.5 text-body-sm", kind === choice.kind ? "bg-primary text-on-primary" : "bg-hairline-soft text-ink")}
          >
            {choice.label}
          </button>
        ))}
      </div>
      <div className="min-h-24 flex-1 overflow-y-auto">
        {listing.state === "loading" && <div className="p-3 text-body-sm text-mute">Loading the library</div>}
        {listing.state === "failed" && <div className="p-3 text-body-sm text-mute">The library can't be reached right now.</div>}
        {listing.state === "ready" && shown.length === 0 && listing.next === null && <div className="p-3 text-body-sm text-mute">{empty}</div>}
        {listing.state === "ready" && (
          <div
            ref={grid}
            className="grid grid-cols-3 gap-1.5"
            onKeyDown={(event) => {
              const all = tiles();
              const at = all.indexOf(document.activeElement as HTMLButtonElement);
              if (at < 0) return;
              const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -COLUMNS, ArrowDown: COLUMNS }[event.key];
              if (step === undefined) return;
              event.preventDefault();
              if (event.key === "ArrowUp" && at < COLUMNS) {
                searchBox.current?.focus();
                return;
              }
              all[Math.max(0, Math.min(all.length - 1, at + step))]?.focus();
            }}
          >
            {shown.map((embed) => (
              <button
                key={embed.id}
                type="button"
                data-tile=""
                aria-label={embed.name}
                title={embed.name}
                onClick={() => onPick([embed])}
                className="aspect-square overflow-hidden rounded-md bg-hairline-soft focus:outline-2 focus:outline-accent"
              >
                <Tile embed={embed} />
              </button>
            ))}
          </div>
        )}
        {listing.state === "ready" && listing.next !== null && <MoreSentinel next={listing.next} more={(next) => load(String(next))} />}
      </div>
      <div className="flex justify-end border-t border-hairline pt-2">
        <button type="button" onClick={() => void upload()} className="h-7 rounded-md px-2.5 text-ui text-ink hover:bg-hairline-soft">
          Upload from computer
        </button>
      </div>
    </div>,
    document.body,
  );
}
