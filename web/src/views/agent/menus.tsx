// The composer's two menus: "@" to reference the org's things, a scope at a time or all at once,
// and "/" for commands.
import type { Editor, Range } from "@tiptap/core";
import { useEffect, useLayoutEffect, useRef, useState, type MutableRefObject } from "react";
import { createPortal } from "react-dom";
import { cx } from "../../components/cx";
import { isTab } from "../../components/focus";
import { MoreSentinel } from "../../components/feedback";
import type { AttachmentKind, Found } from "../../ipc/generated";
import { sentenceOf } from "../../ipc/call";
import { report } from "../../ipc/toasts";
import { chatsApi } from "../../api/chats";

/** A menu the composer opened: its character, the query typed after it and where it stands. */
export type OpenMenu = { char: "@" | "/"; query: string; range: Range; rect: DOMRect | null; editor: Editor };

export type MenuHandle = { key: (event: KeyboardEvent) => boolean; hasChoices: () => boolean };

type Scope = { kind: AttachmentKind; names: string[]; section: string };

export const SCOPES: Scope[] = [
  { kind: "idea", names: ["ideas", "idea"], section: "Ideas" },
  { kind: "publication", names: ["posts", "post"], section: "Posts" },
  { kind: "lead", names: ["leads", "lead"], section: "Leads" },
  { kind: "asset", names: ["library", "files", "file"], section: "Library" },
  { kind: "channel", names: ["channels", "channel"], section: "Channels" },
  { kind: "member", names: ["members", "member"], section: "Members" },
  { kind: "setting", names: ["settings", "setting"], section: "Settings" },
  { kind: "strategy", names: ["strategy"], section: "Strategy" },
];

const WAIT_MS = 150;

/** The scope a query names by its first word followed by a space, and the words after it. */
export function scopeOf(query: string): { scope: Scope | null; words: string } {
  const match = /^(\S+) ([\s\S]*)$/.exec(query);
  if (match) {
    const scope = SCOPES.find((s) => s.names.includes(match[1].toLowerCase()));
    if (scope) return { scope, words: match[2] };
  }
  return { scope: null, words: query };
}

function Floating({ menu, label, children }: { menu: OpenMenu; label: string; children: React.ReactNode }) {
  const rect = menu.rect;
  const style = rect ? { left: rect.left, bottom: window.innerHeight - rect.top + 4 } : { left: 16, bottom: 96 };
  return createPortal(
    <div
      data-agent-layer
      role="listbox"
      aria-label={label}
      style={style}
      className="fixed z-[70] max-h-72 w-72 overflow-y-auto rounded-lg bg-popover p-1 text-ui shadow-lg ring-1 ring-hairline"
      onPointerDown={(event) => event.preventDefault()}
    >
      {children}
    </div>,
    document.body,
  );
}

function Row({ active, onPick, onHover, children, detail }: { active: boolean; onPick: () => void; onHover: () => void; children: React.ReactNode; detail?: string | null }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (active) ref.current?.scrollIntoView({ block: "nearest" });
  }, [active]);
  return (
    <div
      ref={ref}
      role="option"
      aria-selected={active}
      onPointerMove={onHover}
      onClick={onPick}
      className={cx("flex cursor-default items-center gap-2 rounded-md px-2 py-1", active && "bg-hairline-soft outline-2 -outline-offset-2 outline-focus")}
    >
      <span className="min-w-0 flex-1 truncate">{children}</span>
      {detail && <span className="shrink-0 truncate text-body-sm text-mute">{detail}</span>}
    </div>
  );
}

type Choice = { type: "scope"; scope: Scope } | { type: "found"; found: Found };

type Results = { key: string; found: Found[]; next: string | null; loaded: boolean };

function useHighlight(count: number, resetKey: string) {
  const [at, setAt] = useState(0);
  useEffect(() => setAt(0), [resetKey]);
  const index = count === 0 ? 0 : Math.min(at, count - 1);
  return [index, setAt] as const;
}

export function ReferenceMenu({ menu, handle }: { menu: OpenMenu; handle: MutableRefObject<MenuHandle | null> }) {
  const { scope, words } = scopeOf(menu.query);
  const key = `${scope?.kind ?? ""}\u0000${words}`;
  const [waited, setWaited] = useState<string | null>(null);
  const [results, setResults] = useState<Results>({ key: "", found: [], next: null, loaded: false });
  const busy = useRef(false);

  // Searching waits until the typing has paused.
  useEffect(() => {
    const timer = setTimeout(() => setWaited(key), WAIT_MS);
    return () => clearTimeout(timer);
  }, [key]);

  const load = (from: string | null) => {
    if (busy.current || waited !== key) return;
    busy.current = true;
    const forKey = key;
    chatsApi
      .searchReferences(words.trim(), scope?.kind ?? null, from)
      .then(
        (page) => setResults((now) => (now.key === forKey || from === null ? { key: forKey, found: [...(from === null ? [] : now.found), ...page.found], next: scope ? page.next : null, loaded: true } : now)),
        (failure: unknown) => {
          report(sentenceOf(failure));
          setResults({ key: forKey, found: [], next: null, loaded: true });
        },
      )
      .finally(() => {
        busy.current = false;
      });
  };

  // A scope searches at once; without one the search waits for its row to come into view.
  useEffect(() => {
    if (waited === key && scope && results.key !== key) load(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [waited, key]);

  const current = results.key === key ? results : null;
  const query = words.trim().toLowerCase();
  const scopes = scope ? [] : SCOPES.filter((s) => query.length === 0 || s.names.some((n) => n.startsWith(query)));
  const found = current?.found ?? [];
  const sections = SCOPES.map((s) => ({ scope: s, found: found.filter((f) => f.kind === s.kind) })).filter((s) => s.found.length > 0);
  const choices: Choice[] = [...scopes.map((s): Choice => ({ type: "scope", scope: s })), ...sections.flatMap((s) => s.found.map((f): Choice => ({ type: "found", found: f })))];
  const [active, setActive] = useHighlight(choices.length, key);
  const moreRow = !current ? true : current.next !== null;

  const pick = (choice: Choice) => {
    const { editor, range } = menu;
    if (choice.type === "scope") {
      editor.chain().focus().insertContentAt(range, `@${choice.scope.names[0]} `).run();
    } else {
      editor
        .chain()
        .focus()
        .insertContentAt(range, [
          { type: "reference", attrs: { kind: choice.found.kind, id: choice.found.id, title: choice.found.title } },
          { type: "text", text: " " },
        ])
        .run();
    }
  };

  handle.current = {
    hasChoices: () => choices.length > 0,
    key: (event) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        if (choices.length === 0) return true;
        setActive((active + (event.key === "ArrowDown" ? 1 : choices.length - 1)) % choices.length);
        return true;
      }
      if (event.key === "Enter" || isTab(event)) {
        if (choices.length === 0) return isTab(event);
        pick(choices[active]);
        return true;
      }
      if (event.key === "Backspace" && scope && words.length === 0) {
        // "@leads " with nothing after it: Backspace takes the scope word away and leaves "@".
        menu.editor.chain().deleteRange({ from: menu.range.from + 1, to: menu.range.to }).run();
        return true;
      }
      return false;
    },
  };

  let index = 0;
  return (
    <Floating menu={menu} label="Reference">
      {scope && <div className="px-2 py-1 text-body-sm font-medium text-mute">{scope.section}</div>}
      {scopes.length > 0 && (
        <div role="group" aria-label="Search in">
          <div className="px-2 py-1 text-body-sm font-medium text-mute">Search in</div>
          {scopes.map((s) => {
            const i = index++;
            return (
              <Row key={s.kind} active={i === active} onHover={() => setActive(i)} onPick={() => pick({ type: "scope", scope: s })} detail={`@${s.names[0]}`}>
                {s.section}
              </Row>
            );
          })}
        </div>
      )}
      {sections.map((section) => (
        <div key={section.scope.kind} role="group" aria-label={section.scope.section}>
          {!scope && <div className="px-2 py-1 text-body-sm font-medium text-mute">{section.scope.section}</div>}
          {section.found.map((f) => {
            const i = index++;
            return (
              <Row key={`${f.kind}:${f.id}`} active={i === active} onHover={() => setActive(i)} onPick={() => pick({ type: "found", found: f })} detail={f.detail}>
                {f.title}
              </Row>
            );
          })}
        </div>
      ))}
      {scope && current?.loaded && current.found.length === 0 && <div className="px-2 py-1 text-mute">Nothing found</div>}
      {moreRow && waited === key && (
        <div className="px-2 py-1 text-body-sm text-mute">
          <span>Loading more</span>
          <MoreSentinel next={current?.next ?? "first"} more={(cursor) => load(cursor === "first" ? null : String(cursor))} />
        </div>
      )}
    </Floating>
  );
}

const COMMANDS = [{ name: "compact", title: "Compact the chat" }];

export function SlashMenu({ menu, handle }: { menu: OpenMenu; handle: MutableRefObject<MenuHandle | null> }) {
  const typed = menu.query;
  const offered = COMMANDS.filter((c) => c.name.startsWith(typed) && c.name !== typed);
  const [active, setActive] = useHighlight(offered.length, typed);
  const pick = (name: string) => menu.editor.chain().focus().insertContentAt(menu.range, `/${name} `).run();
  handle.current = {
    hasChoices: () => offered.length > 0,
    key: (event) => {
      if (offered.length === 0) return false;
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        setActive((active + (event.key === "ArrowDown" ? 1 : offered.length - 1)) % offered.length);
        return true;
      }
      if (event.key === "Enter" || isTab(event)) {
        pick(offered[active].name);
        return true;
      }
      return false;
    },
  };
  if (offered.length === 0) return null;
  return (
    <Floating menu={menu} label="Commands">
      <div role="group" aria-label="Commands">
        <div className="px-2 py-1 text-body-sm font-medium text-mute">Commands</div>
        {offered.map((c, i) => (
          <Row key={c.name} active={i === active} onHover={() => setActive(i)} onPick={() => pick(c.name)} detail={`/${c.name}`}>
            {c.title}
          </Row>
        ))}
      </div>
    </Floating>
  );
}
