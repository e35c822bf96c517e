import { memo, useEffect, useImperativeHandle, useMemo, useState, type Ref } from "react";
import { cx } from "../../../components/cx";
import { Icon } from "../../../components/icons";
import { Markdown } from "../../../components/Markdown";
import { useNearRows } from "../../../components/NearRows";
import { readCodeSize } from "../../../lib/appearance";
import { visitsApi } from "../../../api/visits";
import { CodeTokens } from "../../../domains/code/CodeLine";
import type { Token } from "../../../domains/code/highlight";
import { fileAt } from "./contents";
import { useColours, type Commits, type LineTokens } from "./colours";
import { openThreads } from "./diff";
import { bodyRows, drawingFile, estimateItem, itemKey, type Entry, type Item, type Row } from "./rows";
import { DraftBox, ThreadRow } from "./Threads";
import type { Annotation } from "../../../ipc/generated";

/** What a file header and a line offer back to the review. */
export type StreamHandlers = {
  annotations: readonly Annotation[];
  viewed: ReadonlySet<string> | null;
  setViewed: (path: string, viewed: boolean) => void;
  toggleOpen: (entry: Entry) => void;
  isOpen: (entry: Entry) => boolean;
  rendered: (entry: Entry) => boolean;
  setRendered: (entry: Entry, rendered: boolean) => void;
  toggleTests: () => void;
  selected: (entry: Entry, at: number) => boolean;
  tinted: (entry: Entry, at: number) => boolean;
  press: (entry: Entry, at: number, extend: boolean, held: boolean) => void;
  over: (entry: Entry, at: number) => void;
  drawDraft: (entry: Entry, side: "base" | "head", lines: number) => void;
};

export type StreamHandle = { scrollToFile: (path: string) => boolean };

const openLink = (url: string) => void visitsApi.openLink(url).catch(() => undefined);

function splitPath(path: string): { name: string; folder: string } {
  const at = path.lastIndexOf("/");
  return { name: path.slice(at + 1), folder: at < 0 ? "" : path.slice(0, at) };
}

function Counts({ additions, deletions }: { additions: number; deletions: number }) {
  return (
    <span className="shrink-0 font-mono text-body-sm">
      <span className="text-success">+{additions}</span> <span className="text-danger">−{deletions}</span>
    </span>
  );
}

// The pinned header is drawn on every scrolled frame: its file's header stays as it is until the file changes.
const FileHeader = memo(function FileHeader({ entry, handlers }: { entry: Entry; handlers: StreamHandlers }) {
  const { file } = entry;
  const { name, folder } = splitPath(file.path);
  const open = handlers.isOpen(entry);
  const threads = openThreads(handlers.annotations, file.path);
  return (
    <div data-file-header={file.path} className="border-y border-hairline bg-raised px-3 py-2">
      <div className="flex items-center gap-2 text-ui narrow-wrap">
        <button type="button" aria-expanded={open} aria-label={open ? `Fold ${name}` : `Open ${name}`} className="text-mute hover:text-ink" onClick={() => handlers.toggleOpen(entry)}>
          <Icon name={open ? "chevronDown" : "chevronRight"} size={14} />
        </button>
        <span className="font-medium text-ink" dir="auto">
          {name}
        </span>
        {folder && <span className="truncate text-mute">{folder}</span>}
        {file.previous && <span className="truncate text-mute">from {file.previous}</span>}
        {drawingFile(entry) && (
          <span role="radiogroup" aria-label={`How ${name} shows`} className="inline-flex rounded-md ring-1 ring-hairline">
            {(["Raw", "Rendered"] as const).map((look) => {
              const on = (look === "Rendered") === handlers.rendered(entry);
              return (
                <button key={look} type="button" role="radio" aria-checked={on} className={cx("px-2 text-body-sm", on ? "bg-hairline-soft text-ink" : "text-mute")} onClick={() => handlers.setRendered(entry, look === "Rendered")}>
                  {look}
                </button>
              );
            })}
          </span>
        )}
        <span className="ms-auto flex items-center gap-3">
          {threads > 0 && (
            <span className="inline-flex items-center gap-0.5 text-body-sm text-mute" aria-label={`${threads} open ${threads === 1 ? "thread" : "threads"}`}>
              <Icon name="agent" size={12} />
              {threads}
            </span>
          )}
          <Counts additions={file.additions} deletions={file.deletions} />
          {handlers.viewed && (
            <label className="flex items-center gap-1 text-body-sm text-mute">
              <input type="checkbox" aria-label={`${name} viewed`} checked={handlers.viewed.has(file.path)} onChange={(event) => handlers.setViewed(file.path, event.target.checked)} />
              Viewed
            </label>
          )}
        </span>
      </div>
      {entry.why && (
        <div className="mt-1 line-clamp-2 text-body-sm text-mute">
          <Markdown text={entry.why} onLink={openLink} />
        </div>
      )}
    </div>
  );
});

const BARS = { added: "bg-success", removed: "bg-danger", modified: "bg-modified" } as const;

/** One diff line; without handlers it is drawn only, as the code-size preview draws its sample. */
export const LineRow = memo(function LineRow({ row, tokens, selected, tinted, handlers }: { row: Extract<Row, { kind: "line" }>; tokens: readonly Token[] | null; selected: boolean; tinted: boolean; handlers: StreamHandlers | null }) {
  const { line, entry, at } = row;
  const number = line.after ?? line.before ?? 0;
  return (
    <div
      data-line={line.kind}
      className={cx(
        "flex font-mono text-code leading-[1.6667]",
        line.kind === "added" && "bg-[var(--c-diff-add)]",
        line.kind === "removed" && "bg-[var(--c-diff-remove)]",
        tinted && "outline outline-1 -outline-offset-1 outline-warning/40",
        selected && "bg-accent/15",
      )}
      onPointerEnter={handlers ? () => handlers.over(entry, at) : undefined}
    >
      <span aria-hidden="true" className={cx("w-1 shrink-0", line.change && BARS[line.change])} />
      {handlers === null ? (
        <span className="w-12 shrink-0 select-none pe-2 text-end text-faint">{line.after ?? ""}</span>
      ) : (
        <button
          type="button"
          aria-label={`Select line ${number}`}
          aria-pressed={selected}
          className="w-12 shrink-0 select-none pe-2 text-end text-faint hover:text-ink"
          onPointerDown={(event) => {
            if (event.button !== 0) return;
            event.preventDefault();
            handlers.press(entry, at, event.shiftKey, true);
          }}
          onClick={(event) => {
            // A keyboard activation selects at once; a pointer press was handled on the way down.
            if (event.detail === 0) handlers.press(entry, at, event.shiftKey, false);
          }}
        >
          {line.after ?? ""}
        </button>
      )}
      <span className="sr-only">{line.kind === "added" ? "Added:" : line.kind === "removed" ? "Removed:" : ""}</span>
      <span className="min-h-[1lh] min-w-0 flex-1 whitespace-pre ps-2">{tokens ? <CodeTokens tokens={tokens} /> : line.text}</span>
    </div>
  );
});

function Side({ repositoryId, path, commit, label, onComment }: { repositoryId: string; path: string; commit: string | null; label: "Before" | "After"; onComment: (lines: number) => void }) {
  const [state, setState] = useState<{ url: string; lines: number } | "missing" | { error: string } | null>(null);
  useEffect(() => {
    if (commit === null) return setState("missing");
    let url: string | null = null;
    let current = true;
    fileAt(repositoryId, path, commit).then(
      (text) => {
        if (!current) return;
        if (text === null) return setState("missing");
        // Only ever an image: a drawing from a pull request never becomes markup in the page.
        url = URL.createObjectURL(new Blob([text], { type: "image/svg+xml" }));
        setState({ url, lines: text.split("\n").length });
      },
      (failure: unknown) => current && setState({ error: failure instanceof Error ? failure.message : String(failure) }),
    );
    return () => {
      current = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [repositoryId, path, commit]);
  return (
    <figure className="flex min-w-0 flex-1 flex-col gap-1">
      <figcaption className="text-body-sm text-mute">{label}</figcaption>
      <div className="flex h-52 items-center justify-center rounded-md bg-[repeating-conic-gradient(var(--c-hairline-soft)_0_25%,transparent_0_50%)] bg-[length:16px_16px] ring-1 ring-hairline">
        {state === null ? null : state === "missing" ? (
          <span className="text-ui text-mute">Not in this commit</span>
        ) : "error" in state ? (
          <span className="text-ui text-danger">{state.error}</span>
        ) : (
          <img src={state.url} alt={`${path} ${label.toLowerCase()}`} className="max-h-full max-w-full" />
        )}
      </div>
      {state !== null && typeof state === "object" && "url" in state && (
        <button type="button" className="self-start text-body-sm text-link" onClick={() => onComment(Math.min(state.lines, 1_000))}>
          Comment on the drawing {label.toLowerCase()}
        </button>
      )}
    </figure>
  );
}

function Drawing({ entry, commits, handlers }: { entry: Entry; commits: Commits | null; handlers: StreamHandlers }) {
  const { file } = entry;
  if (!commits) return <p className="px-3 py-2 text-ui text-mute">Not in this commit</p>;
  return (
    <div className="flex gap-3 px-3 py-2">
      {file.status !== "added" && <Side repositoryId={commits.repositoryId} path={file.previous ?? file.path} commit={commits.base} label="Before" onComment={(lines) => handlers.drawDraft(entry, "base", lines)} />}
      {file.status !== "removed" && <Side repositoryId={commits.repositoryId} path={file.path} commit={commits.head} label="After" onComment={(lines) => handlers.drawDraft(entry, "head", lines)} />}
    </div>
  );
}

/**
 * The changed files as one list drawn near the view (a header and body parts per file), the header of
 * the file at the top pinned above it; busy while its later files are still being laid out.
 */
export function Stream({ items, busy, commits, handlers, ref }: { items: readonly Item[]; busy: boolean; commits: Commits | null; handlers: StreamHandlers; ref?: Ref<StreamHandle> }) {
  const codeSize = useMemo(readCodeSize, []);
  const { list, virtual, drawn, listStyle, rowStyle } = useNearRows<HTMLDivElement>({
    items,
    estimate: (index) => estimateItem(items[index]!, codeSize),
    key: (index) => itemKey(items[index]!),
    overscan: 2,
  });

  useImperativeHandle(ref, () => ({
    scrollToFile(path) {
      const index = items.findIndex((item) => item.kind === "header" && item.entry.file.path === path);
      if (index < 0) return false;
      virtual.scrollToIndex(index, { align: "start" });
      return true;
    },
  }), [items, virtual]);

  const visible = useMemo(() => {
    const seen = new Map<string, Entry>();
    for (const at of drawn) {
      const item = items[at.index];
      if (item?.kind === "body" && item.look === "lines") seen.set(item.entry.file.path, item.entry);
    }
    return [...seen.values()];
    // The visible files change only when the drawn items do.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [drawn.map((at) => at.key).join(","), items]);
  const colours = useColours(visible, commits, busy);

  // The file whose lines are at the top keeps its header pinned.
  const offset = virtual.scrollOffset ?? 0;
  const top = drawn.find((at) => at.end > offset);
  const topItem = top ? items[top.index] : undefined;
  const pinned = topItem?.kind === "body" ? topItem.entry : null;

  return (
    <div className="relative min-h-0 min-w-0 flex-1">
      {pinned && (
        <div className="absolute inset-x-0 top-0 z-10" data-pinned>
          <FileHeader entry={pinned} handlers={handlers} />
        </div>
      )}
      {/* The diff keeps its lines: narrow, it scrolls sideways inside its own box. */}
      <div className="h-full overflow-y-auto" data-stream data-two-way aria-busy={busy || undefined}>
        <div ref={list} className="relative w-full" style={listStyle}>
          {drawn.map((at) => {
            const item = items[at.index]!;
            return (
              <div key={at.key} ref={virtual.measureElement} data-index={at.index} className="absolute inset-x-0 top-0" style={rowStyle(at.start)}>
                <DrawnItem item={item} commits={commits} handlers={handlers} tokens={item.kind === "body" ? colours.get(item.entry.file.path) : undefined} />
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}

// An item already drawn is left as it is while the window of items moves on every scrolled frame: it
// is drawn again only when it, the review's handlers or its file's colours change.
const DrawnItem = memo(function DrawnItem({ item, commits, handlers, tokens }: { item: Item; commits: Commits | null; handlers: StreamHandlers; tokens: LineTokens | undefined }) {
  switch (item.kind) {
    case "section":
      return (
        <div className="px-3 pb-2 pt-5">
          <h2 className="text-section font-medium text-ink">
            {item.title} · {item.count}
          </h2>
          {item.description && <p className="text-ui text-mute">{item.description}</p>}
        </div>
      );
    case "tests":
      return (
        <div className="px-3 pb-2 pt-5">
          <button type="button" aria-expanded={item.open} className="flex items-center gap-1 text-section font-medium text-ink" onClick={handlers.toggleTests}>
            <Icon name={item.open ? "chevronDown" : "chevronRight"} size={14} />
            Tests · {item.count}
          </button>
        </div>
      );
    case "header":
      return <FileHeader entry={item.entry} handlers={handlers} />;
    case "body":
      return bodyRows(item).map((row) => (
        <div key={row.kind === "line" ? row.at : row.kind === "thread" ? row.annotation.id : row.kind} data-row>
          {rowView(row, { commits, handlers, tokens: row.kind === "line" ? (tokens?.[row.at] ?? null) : null })}
        </div>
      ));
  }
});

function rowView(row: Row, { commits, handlers, tokens }: { commits: Commits | null; handlers: StreamHandlers; tokens: readonly Token[] | null }) {
  switch (row.kind) {
    case "note":
      return <p className="px-3 py-2 text-ui text-mute">No changes to show: a binary file, or one too large for GitHub to show.</p>;
    case "drawing":
      return <Drawing entry={row.entry} commits={commits} handlers={handlers} />;
    case "line":
      return (
        <>
          {row.first && <div aria-hidden="true" className="h-3 border-y border-hairline-soft bg-hairline-soft/50" />}
          <LineRow row={row} tokens={tokens} selected={handlers.selected(row.entry, row.at)} tinted={handlers.tinted(row.entry, row.at)} handlers={handlers} />
        </>
      );
    case "thread":
      return <ThreadRow annotation={row.annotation} mark={row.mark} />;
    case "draft":
      return <DraftBox draft={row.draft} />;
  }
}
