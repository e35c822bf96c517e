import { useEffect, useId, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { cx } from "../../components/cx";
import { KeyCap } from "../../components/keys";
import { isTab, useModal } from "../../components/focus";
import { Icon, type IconName } from "../../components/icons";
import type { Found } from "../../ipc/generated";
import { publicationPage, show } from "../../ipc/show";
import { run } from "../../ipc/toasts";
import { rememberedGet, rememberedSet } from "../../lib/storage";
import { useWindow } from "../../components/window";
import { chatsApi } from "../../api/chats";
import { publicationsApi } from "../../api/publications";
import { isScopeKind, matchPlaces, PLACES, readQuery, Recents, SCOPES, shownRecents, withRecent, type Place, type Recent, type Scope, type ScopeKind } from "./places";

const WAIT_MS = 150;
const PLACES_SHOWN = 5;

const KIND_ICONS: Record<ScopeKind, IconName> = {
  lead: "leads",
  idea: "content",
  publication: "file",
  channel: "link",
  member: "leads",
  setting: "settings",
  strategy: "content",
};

type Target = { place: Place } | { thing: Found } | { tip: Scope };
type Row = { key: string; title: string; detail: string | null; icon: IconName; target: Target };
type Group = { title: string; rows: Row[] };

function placeIcon(place: Place): IconName {
  return place.page === null ? (place.section as IconName) : "page";
}

function placeRow(place: Place): Row {
  return { key: `place:${place.id}`, title: place.title, detail: place.detail, icon: placeIcon(place), target: { place } };
}

function thingRow(thing: Found): Row {
  return { key: `${thing.kind}:${thing.id}`, title: thing.title, detail: thing.detail, icon: KIND_ICONS[thing.kind as ScopeKind], target: { thing } };
}

function recentRow(recent: Recent): Row | null {
  if (recent.kind === "place") {
    const place = PLACES.find((one) => one.id === recent.id);
    return place ? { ...placeRow(place), key: `recent:place:${place.id}` } : null;
  }
  if (!isScopeKind(recent.kind)) return null;
  const thing = { kind: recent.kind, id: recent.id, title: recent.title, detail: recent.detail } as Found;
  return { ...thingRow(thing), key: `recent:${recent.kind}:${recent.id}` };
}

type Answer = { key: string; found: Found[] };

/** Searches the back end 150 ms after the key last changed; an answer for an older key is dropped. */
function useSearch(scope: Scope | null, words: string): { found: Found[]; searching: boolean } {
  const key = scope || words ? `${scope?.kind ?? ""}\u0000${words}` : null;
  const [answer, setAnswer] = useState<Answer | null>(null);
  useEffect(() => {
    if (key === null) return;
    let current = true;
    const timer = setTimeout(() => {
      chatsApi.searchReferences(words, scope?.kind ?? null, null).then(
        (page) => current && setAnswer({ key, found: page.found }),
        // A failed search finds nothing; the places still match.
        () => current && setAnswer({ key, found: [] }),
      );
    }, WAIT_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [key, scope, words]);
  if (key === null) return { found: [], searching: false };
  return answer?.key === key ? { found: answer.found, searching: false } : { found: [], searching: true };
}

/** The window's one place to jump anywhere; Ctrl-K (Cmd-K on a Mac) opens and closes it. */
export default function Palette({ onClose }: { onClose: () => void }) {
  const { go, openAgent } = useWindow();
  const [query, setQuery] = useState("");
  const [recents, setRecents] = useState<Recent[]>(() => rememberedGet("spotlight", Recents, []));
  const [pointed, setPointed] = useState<string | null>(null);
  const { scope, words } = readQuery(query);
  const { found, searching } = useSearch(scope, words);
  const listId = useId();
  const field = useRef<HTMLInputElement>(null);
  const host = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);

  // A pick leaves the focus to what it opened rather than giving it back to what opened the palette.
  const giveBack = useRef(true);
  useModal(host, panel, giveBack);
  useEffect(() => field.current?.focus(), []);

  const groups = useMemo<Group[]>(() => {
    if (!scope && !words) {
      return [
        { title: "Recents", rows: shownRecents(recents).flatMap((recent) => recentRow(recent) ?? []) },
        { title: "Search tips", rows: SCOPES.map((tip) => ({ key: `tip:${tip.kind}`, title: `${tip.prefix}:`, detail: tip.tip, icon: KIND_ICONS[tip.kind], target: { tip } })) },
        { title: "Pages", rows: PLACES.map(placeRow) },
      ].filter((group) => group.rows.length > 0);
    }
    const pages: Group[] = scope ? [] : [{ title: "Pages", rows: matchPlaces(words).slice(0, PLACES_SHOWN).map(placeRow) }];
    const things = SCOPES.map((one) => ({ title: one.group, rows: found.filter((thing) => thing.kind === one.kind).map(thingRow) }));
    return [...pages, ...things].filter((group) => group.rows.length > 0);
  }, [scope, words, recents, found]);

  const rows = groups.flatMap((group) => group.rows);
  const highlighted = rows.find((row) => row.key === pointed) ?? rows[0] ?? null;

  useEffect(() => {
    if (highlighted) document.getElementById(`${listId}-${highlighted.key}`)?.scrollIntoView({ block: "nearest" });
  }, [highlighted, listId]);

  const remember = (entry: Recent) => {
    const next = withRecent(recents, entry);
    setRecents(next);
    rememberedSet("spotlight", next);
  };

  const open = (row: Row) => {
    const target = row.target;
    if ("tip" in target) {
      setQuery(`${target.tip.prefix}: `);
      setPointed(null);
      field.current?.focus();
      return;
    }
    if ("place" in target) {
      const { place } = target;
      remember({ kind: "place", id: place.id, title: place.title, detail: place.detail });
      giveBack.current = false;
      go(place.section, place.page, place.view);
      onClose();
      return;
    }
    const { thing } = target;
    remember({ kind: thing.kind, id: thing.id, title: thing.title, detail: thing.detail });
    giveBack.current = false;
    onClose();
    openThing(thing, go);
  };

  const ask = () => {
    openAgent({ text: query.trim() });
    onClose();
  };

  const move = (step: 1 | -1) => {
    if (rows.length === 0) return;
    const at = highlighted ? rows.indexOf(highlighted) : -1;
    setPointed(rows[(at + step + rows.length) % rows.length]!.key);
  };

  const onKey = (event: React.KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      move(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (highlighted) open(highlighted);
    } else if (isTab(event) && !event.shiftKey) {
      event.preventDefault();
      ask();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    }
  };

  return createPortal(
    <div
      ref={host}
      className="fixed inset-0 z-50 bg-scrim"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div ref={panel} role="dialog" aria-modal="true" aria-label="Search" className="mx-auto mt-[min(96px,12vh)] flex max-h-[min(70vh,calc(100vh-var(--toasts-room,0px)-12vh-8px))] w-[640px] max-w-[calc(100vw-32px)] flex-col overflow-y-auto rounded-xl bg-canvas-elevated shadow-2xl ring-1 ring-hairline" onKeyDown={onKey}>
        <div className="flex items-center gap-2 border-b border-hairline px-3 py-2">
          <Icon name="search" className="text-mute" />
          <input
            ref={field}
            role="combobox"
            aria-expanded="true"
            aria-controls={listId}
            aria-activedescendant={highlighted ? `${listId}-${highlighted.key}` : undefined}
            aria-label="Search"
            className="min-w-0 flex-1 rounded-sm bg-transparent py-1 text-ui text-ink placeholder:text-faint"
            placeholder="Search pages, leads, ideas, posts…"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setPointed(null);
            }}
          />
          <KeyCap>Esc</KeyCap>
        </div>
        <div id={listId} role="listbox" aria-label="Results" className="min-h-[min(10rem,35vh)] flex-1 overflow-y-auto p-1.5">
          {rows.length === 0 ? (
            <p className="px-3 py-6 text-center text-ui text-mute">
              {searching ? "Searching for" : "Nothing found for"} “{query.trim()}”
            </p>
          ) : (
            groups.map((group) => (
              <div key={group.title} role="group" aria-label={group.title} className="mb-1">
                <div className="px-2.5 pb-1 pt-2 text-body-sm font-medium text-faint">{group.title}</div>
                {group.rows.map((row) => {
                  const current = row === highlighted;
                  return (
                    <div
                      key={row.key}
                      id={`${listId}-${row.key}`}
                      role="option"
                      aria-selected={current}
                      className={cx("flex cursor-default items-center gap-2 rounded-md px-2.5 py-1.5 text-ui", current ? "bg-menu-highlight text-ink outline-2 -outline-offset-2 outline-focus" : "text-body")}
                      onPointerMove={() => setPointed(row.key)}
                      onClick={() => open(row)}
                    >
                      <Icon name={row.icon} className="shrink-0 text-mute" />
                      <span className="min-w-0 flex-1 truncate" dir="auto">
                        {row.title}
                        {row.detail && <span className="text-mute"> — {row.detail}</span>}
                      </span>
                      {current && <span aria-hidden="true" className="text-mute">→</span>}
                    </div>
                  );
                })}
              </div>
            ))
          )}
        </div>
        <div className="flex flex-wrap items-center gap-x-4 gap-y-1 border-t border-hairline px-3 py-2 text-body-sm text-mute">
          <span className="inline-flex items-center gap-1">
            <KeyCap>↑</KeyCap>
            <KeyCap>↓</KeyCap> to navigate
          </span>
          <span className="inline-flex items-center gap-1">
            <KeyCap>↵</KeyCap> to select
          </span>
          <span className="ms-auto inline-flex items-center gap-1">
            Ask Quorvel <KeyCap>Tab</KeyCap>
          </span>
        </div>
      </div>
    </div>,
    document.body,
  );
}

type Go = ReturnType<typeof useWindow>["go"];

function openThing(thing: Found, go: Go): void {
  switch (thing.kind) {
    case "idea":
      show({ kind: "idea", id: thing.id, page: "ideas" });
      return;
    case "lead":
      show({ kind: "lead", id: thing.id, page: "leads" });
      return;
    case "publication":
      // The post's status decides which list it opens on.
      void run(async () => {
        const post = await publicationsApi.publication(thing.id);
        show({ kind: "publication", id: thing.id, page: publicationPage(post.status) });
      });
      return;
    case "channel":
      go("content", "channels");
      return;
    case "member":
      go("settings", "org");
      return;
    case "setting":
      if (thing.id === "instructions") go("content", "strategy");
      else if (thing.id === "limits" || thing.id === "time-zone") go("settings", "publishing");
      else go("settings", "ai");
      return;
    case "strategy":
      go("content", "strategy");
      return;
    default:
      return;
  }
}
