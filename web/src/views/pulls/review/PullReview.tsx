import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Button } from "../../../components/buttons";
import { Callout, Skeleton, Spinner } from "../../../components/status";
import { Dialog } from "../../../components/dialogs";
import { Select } from "../../../components/menus";
import { Diffs, Progress, type Annotation, type Diff, type Linked } from "../../../ipc/generated";
import { LoadCache, useEvent, useLoad } from "../../../ipc/hooks";
import { run } from "../../../ipc/toasts";
import { relativePast, shortDate } from "../../../lib/format";
import { ScreenHeading, useTrail } from "../../../components/frame";
import { useWindow } from "../../../components/window";
import { annotationsApi } from "../../../api/annotations";
import { readingOrderApi } from "../../../api/reading_order";
import { visitsApi } from "../../../api/visits";
import { pullsApi } from "../../../api/pulls";
import type { Commits } from "./colours";
import { fileAt } from "./contents";
import { draftRange, isDrawing, isOutdated, layoutOfDiff, layoutOfFiles, opensAtFirst, relocate, shownDiff, toggleViewed, type Layout } from "./diff";
import { entryOf, streamItems, StreamItems, type Draft, type Entry, type Item, type Placement, type StreamState } from "./rows";
import { SideList } from "./SideList";
import { isPreparing, progressLine, pullAddress, startOverTitle, statusLine, type Namer } from "./status";
import { Stream, type StreamHandle, type StreamHandlers } from "./Stream";
import { ReviewContext, type ReviewActions } from "./Threads";

const REFRESH_MS = 30_000;
// The orders of a pull request are kept per pull request, so reopening it shows them at once.
const DIFFS = new LoadCache<Diffs>();

type Selection = { path: string; anchor: number; focus: number; held: boolean };
type Loaded = { files: import("../../../ipc/generated").File[]; commits: { head: string; base: string } };

let counter = 0;
const pendingId = () => `pending:${++counter}`;

// The files a stream is first drawn from, enough to fill a screen, and how long a slice of laying out
// the rest may take before the page draws its next frame.
const FIRST_FILES = 40;
const SLICE_MS = 8;

/**
 * The stream's items: at first those of its first files only, then, once that frame is painted, every
 * file's, laid out in slices between frames; once whole, a change lays the stream out again at once.
 */
function useStreamItems(layout: Layout | null, state: StreamState): { items: Item[]; whole: boolean } {
  const [whole, setWhole] = useState<{ layout: Layout; state: StreamState; items: Item[] } | null>(null);
  const wholeOnce = whole?.layout === layout;
  const items = useMemo(() => {
    if (!layout) return [];
    if (whole && wholeOnce && whole.state === state) return whole.items;
    return streamItems(layout, state, wholeOnce ? Infinity : FIRST_FILES);
  }, [layout, state, whole, wholeOnce]);
  useEffect(() => {
    if (!layout || wholeOnce) return;
    const built = new StreamItems(layout, state);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const slice = () => {
      const until = performance.now() + SLICE_MS;
      // A few files at a time, so that a slice ends soon after its time is up.
      for (;;) {
        if (built.more(50)) return setWhole({ layout, state, items: built.items });
        if (performance.now() > until) break;
      }
      timer = setTimeout(slice);
    };
    // A frame's callback runs before its paint; the timer it sets, after.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(slice);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [layout, state, wholeOnce]);
  return { items, whole: layout === null || wholeOnce };
}

/** A pull request read in the order a desktop prepared, with its viewed marks and annotations. */
export default function PullReview({ issueKey, linked, onBack }: { issueKey: string; linked: Linked; onBack: () => void }) {
  const { account, members } = useWindow();
  const me = account.state === "signed-in" ? account.user.id : "";
  const admin = account.state === "signed-in" && account.orgs.some((org) => org.id === account.org && org.role === "admin");
  const { repositoryId, number } = linked;
  const label = `${linked.owner}/${linked.name}#${number}`;
  useTrail(label, onBack);

  const [links] = useLoad(() => pullsApi.issuePulls(issueKey), ["issue_pulls", issueKey], { topics: ["issues"], quiet: true });
  const pull = (links.state === "ready" ? links.data.pulls.find((one) => one.repositoryId === repositoryId && one.number === number) : undefined)?.pull ?? linked.pull;

  const [diffsState, reloadDiffs] = useLoad(() => pullsApi.pullDiffs(repositoryId, number), ["pull_diffs", repositoryId, number], { topics: ["diffs"], cache: DIFFS });
  const [checking, setChecking] = useState(false);
  const recheck = useCallback(async () => {
    setChecking(true);
    try {
      await reloadDiffs();
    } finally {
      setChecking(false);
    }
  }, [reloadDiffs]);
  useEffect(() => {
    const timer = setInterval(() => void recheck(), REFRESH_MS);
    return () => clearInterval(timer);
  }, [recheck]);

  const [placeholder, setPlaceholder] = useState<Diff | null>(null);
  const [picked, setPicked] = useState<string | null>(null);
  const loadedDiffs = diffsState.state === "ready" ? diffsState.data.diffs : null;
  const diffs = useMemo(() => (loadedDiffs ? (placeholder ? [placeholder, ...loadedDiffs] : loadedDiffs) : null), [loadedDiffs, placeholder]);
  const latest = diffs?.[0] ?? null;
  const shown = diffs ? shownDiff(diffs, picked) : null;

  const [filesState] = useLoad<Loaded | null>(
    async () => {
      if (!diffs) return null;
      if (shown) return { files: (await pullsApi.diffFiles(shown.id)).files, commits: { head: shown.headSha, base: shown.baseSha } };
      const answer = await pullsApi.pullFiles(repositoryId, number);
      return { files: answer.files, commits: { head: answer.headSha, base: answer.baseSha } };
    },
    ["review-files", diffs === null, shown?.id ?? null, repositoryId, number],
    { topics: ["diffs"] },
  );
  const [viewsState, reloadViews] = useLoad(() => (shown ? pullsApi.diffViews(shown.id) : Promise.resolve({ paths: [] })), ["diff_views", shown?.id ?? null], { topics: ["diffs"] });
  const [annotationsState, reloadAnnotations] = useLoad(() => annotationsApi.annotations(repositoryId, number), ["annotations", repositoryId, number], { topics: ["annotations"] });

  const [progressState] = useLoad(readingOrderApi.diffProgress, "diff_progress", { topics: [], quiet: true });
  const [live, setLive] = useState<Progress | null>(null);
  useEvent("diff-progress", Progress, setLive);
  const progress = live ?? (progressState.state === "ready" ? progressState.data : null);
  const shownProgress = progress && latest && progress.diff === latest.id && isPreparing(latest) ? progress : null;

  const who: Namer = useCallback(
    (userId) => {
      if (userId === me) return { mine: true, name: "you" };
      return { mine: false, name: members.find((member) => member.userId === userId)?.name ?? "a former member" };
    },
    [me, members],
  );
  const nameOf = useCallback((userId: string) => members.find((member) => member.userId === userId)?.name ?? "a former member", [members]);

  // Changes shown before the server answers.
  const [viewedChange, setViewedChange] = useState<{ paths: string[]; viewed: boolean } | null>(null);
  // Kept while the marks read the same, so that their answer lays the stream out again only when it changes them.
  const viewedPaths = viewsState.state === "ready" ? viewsState.data.paths : [];
  const viewedKey = viewedPaths.join("\n");
  const viewed = useMemo(() => {
    if (!shown) return null;
    const set = new Set(viewedPaths);
    if (viewedChange) for (const path of viewedChange.paths) viewedChange.viewed ? set.add(path) : set.delete(path);
    return set;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shown, viewedKey, viewedChange]);

  const [edits, setEdits] = useState<((list: Annotation[]) => Annotation[])[]>([]);
  const annotations = useMemo(() => {
    const base = annotationsState.state === "ready" ? annotationsState.data.annotations : [];
    return edits.reduce((list, edit) => edit(list), base);
  }, [annotationsState, edits]);

  const loaded = filesState.state === "ready" ? filesState.data : null;
  const layout: Layout | null = useMemo(() => (loaded ? (shown ? layoutOfDiff(shown, loaded.files) : layoutOfFiles(loaded.files)) : null), [loaded, shown]);
  const commits: Commits | null = loaded ? { repositoryId, ...loaded.commits } : null;

  const [opened, setOpened] = useState<Map<string, boolean>>(new Map());
  const [renderedState, setRenderedState] = useState<Map<string, boolean>>(new Map());
  const [testsOpen, setTestsOpen] = useState(false);
  const [selection, setSelection] = useState<Selection | null>(null);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [texts, setTexts] = useState<Map<string, string>>(new Map());
  const [unfolded, setUnfolded] = useState<Set<string>>(new Set());
  const [pendingJump, setPendingJump] = useState<string | null>(null);
  const [relocated, setRelocated] = useState<Map<string, number | null>>(new Map());
  const [asking, setAsking] = useState(false);
  const stream = useRef<StreamHandle>(null);

  const rendered = useCallback((entry: Entry) => isDrawing(entry.file.path) && (renderedState.get(entry.file.path) ?? true), [renderedState]);
  const isOpen = useCallback(
    (entry: Entry) => opened.get(entry.file.path) ?? opensAtFirst(entry.file, viewed?.has(entry.file.path) ?? false, entry.test, rendered(entry)),
    [opened, viewed, rendered],
  );

  // Annotations made at another commit are looked for again in the shown file.
  const outdated = useMemo(
    () => (commits ? annotations.filter((one) => !one.id.startsWith("pending:") && isOutdated(one.commit, one.side === "head" ? commits.head : commits.base)) : []),
    [annotations, commits?.head, commits?.base],
  );
  useEffect(() => {
    if (!commits || !loaded) return;
    let current = true;
    for (const annotation of outdated) {
      if (relocated.has(annotation.id)) continue;
      const file = loaded.files.find((one) => one.path === annotation.path);
      const path = annotation.side === "base" ? (file?.previous ?? annotation.path) : annotation.path;
      const shownCommit = annotation.side === "head" ? commits.head : commits.base;
      void Promise.all([fileAt(repositoryId, path, annotation.commit), fileAt(repositoryId, path, shownCommit)])
        .then(([old, now]) => (old === null || now === null ? null : relocate(old, annotation.startLine, annotation.endLine, now)))
        .catch(() => null)
        .then((start) => current && setRelocated((map) => new Map(map).set(annotation.id, start)));
    }
    return () => {
      current = false;
    };
  }, [outdated, commits?.head, commits?.base, loaded]);

  const threads = useCallback(
    (path: string) =>
      annotations
        .filter((one) => one.path === path)
        .map((annotation) => {
          const known = outdated.includes(annotation);
          if (!known) return { annotation, placement: { line: annotation.endLine, mark: null } as Placement };
          const start = relocated.get(annotation.id);
          if (start === undefined || start === null) return { annotation, placement: { line: null, mark: "outdated" } as Placement };
          return { annotation, placement: { line: start + (annotation.endLine - annotation.startLine), mark: "moved" } as Placement };
        }),
    [annotations, outdated, relocated],
  );

  const streamState = useMemo<StreamState>(
    () => ({ open: isOpen, rendered: (entry) => rendered(entry) && isOpen(entry), testsOpen, threads, draft }),
    [isOpen, rendered, testsOpen, threads, draft],
  );
  const { items, whole } = useStreamItems(layout, streamState);

  useEffect(() => {
    if (pendingJump && stream.current?.scrollToFile(pendingJump)) setPendingJump(null);
  }, [pendingJump, items]);

  // A selection becomes a draft when it ends.
  const finish = useCallback(
    (chosen: Selection) => {
      if (!layout || !commits) return;
      const entry = [...layout.sections.flatMap((section) => section.files.map((one) => entryOf(one.file, one.why, false))), ...layout.tests.map((file) => entryOf(file, null, true))].find((one) => one.file.path === chosen.path);
      if (!entry) return;
      const [from, to] = chosen.anchor <= chosen.focus ? [chosen.anchor, chosen.focus] : [chosen.focus, chosen.anchor];
      const range = draftRange(entry.lines.slice(from, to + 1));
      if (!range) return;
      setDraft({ path: chosen.path, ...range, commit: range.side === "head" ? commits.head : commits.base });
    },
    [layout, commits],
  );

  useEffect(() => {
    if (!selection?.held) return;
    const up = () => {
      setSelection((now) => (now ? { ...now, held: false } : now));
      finish(selection);
    };
    window.addEventListener("pointerup", up, { once: true });
    return () => window.removeEventListener("pointerup", up);
  }, [selection, finish]);

  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const target = event.target as HTMLElement | null;
      if (target?.closest("input, textarea, [contenteditable=true], [role=dialog], [role=menu]")) return;
      setSelection(null);
      setDraft(null);
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, []);

  const mark = (paths: string[]) => {
    if (!shown || !viewed) return;
    const change = toggleViewed(paths, viewed);
    setViewedChange(change);
    // Checking folds a file and unchecking opens it.
    setOpened((now) => {
      const next = new Map(now);
      for (const path of change.paths) next.set(path, !change.viewed);
      return next;
    });
    void run(() => pullsApi.markDiffViews(shown.id, change.paths, change.viewed)).then(async () => {
      await reloadViews();
      setViewedChange(null);
    });
  };

  const change = (edit: (list: Annotation[]) => Annotation[], send: () => Promise<unknown>) => {
    setEdits((now) => [...now, edit]);
    void run(send).then(async () => {
      await reloadAnnotations();
      setEdits((now) => now.filter((one) => one !== edit));
    });
  };

  const now = () => Date.now();
  const actions: ReviewActions = {
    me,
    admin,
    nameOf,
    text: (key) => texts.get(key) ?? "",
    setText: (key, text) => setTexts((map) => new Map(map).set(key, text)),
    unfolded,
    unfold: (id, open) =>
      setUnfolded((set) => {
        const next = new Set(set);
        if (open) next.add(id);
        else next.delete(id);
        return next;
      }),
    annotate: (chosen, body) => {
      const at = now();
      const placeholderNote: Annotation = { id: pendingId(), repositoryId, number, path: chosen.path, side: chosen.side, startLine: chosen.start, endLine: chosen.end, commit: chosen.commit, body, createdBy: me, createdAt: at, updatedAt: at, resolvedBy: null, resolvedAt: null, replies: [] };
      setDraft(null);
      setSelection(null);
      setTexts((map) => new Map(map).set("draft", ""));
      change((list) => [...list, placeholderNote], () => annotationsApi.annotate(repositoryId, number, { path: chosen.path, side: chosen.side, startLine: chosen.start, endLine: chosen.end, commit: chosen.commit, body }));
    },
    cancelDraft: () => {
      setDraft(null);
      setSelection(null);
    },
    edit: (id, body) => change((list) => list.map((one) => (one.id === id ? { ...one, body, updatedAt: now() } : one)), () => annotationsApi.editAnnotation(id, body)),
    resolve: (id, resolved) =>
      change((list) => list.map((one) => (one.id === id ? { ...one, resolvedBy: resolved ? me : null, resolvedAt: resolved ? now() : null } : one)), () => annotationsApi.resolveAnnotation(id, resolved)),
    remove: (id) => change((list) => list.filter((one) => one.id !== id), () => annotationsApi.removeAnnotation(id)),
    reply: (id, body) => {
      const at = now();
      change((list) => list.map((one) => (one.id === id ? { ...one, replies: [...one.replies, { id: pendingId(), annotationId: id, body, createdBy: me, createdAt: at, updatedAt: at }] } : one)), () => annotationsApi.replyToAnnotation(id, body));
    },
    editReply: (id, body) => change((list) => list.map((one) => ({ ...one, replies: one.replies.map((reply) => (reply.id === id ? { ...reply, body, updatedAt: now() } : reply)) })), () => annotationsApi.editAnnotationReply(id, body)),
    removeReply: (id) => change((list) => list.map((one) => ({ ...one, replies: one.replies.filter((reply) => reply.id !== id) })), () => annotationsApi.removeAnnotationReply(id)),
  };

  const selectedRange = selection ?? (draft ? null : null);
  const inDraft = (entry: Entry, at: number) => {
    if (!draft || draft.path !== entry.file.path) return false;
    const line = entry.lines[at]!;
    const number = draft.side === "head" ? line.after : line.kind === "removed" || line.after === null ? line.before : null;
    return number !== null && number >= draft.start && number <= draft.end;
  };
  const handlers: StreamHandlers = {
    annotations,
    viewed,
    setViewed: (path, on) => viewed && viewed.has(path) !== on && mark([path]),
    toggleOpen: (entry) => setOpened((map) => new Map(map).set(entry.file.path, !isOpen(entry))),
    isOpen,
    rendered,
    setRendered: (entry, on) => setRenderedState((map) => new Map(map).set(entry.file.path, on)),
    toggleTests: () => setTestsOpen((open) => !open),
    selected: (entry, at) => {
      if (selectedRange && selectedRange.path === entry.file.path) {
        const [from, to] = selectedRange.anchor <= selectedRange.focus ? [selectedRange.anchor, selectedRange.focus] : [selectedRange.focus, selectedRange.anchor];
        return at >= from && at <= to;
      }
      return inDraft(entry, at);
    },
    tinted: (entry, at) => {
      const line = entry.lines[at]!;
      return annotations.some((one) => one.path === entry.file.path && one.resolvedAt === null && !outdated.includes(one) && (one.side === "head" ? line.after : line.before) !== null && ((one.side === "head" ? line.after : line.before) as number) >= one.startLine && ((one.side === "head" ? line.after : line.before) as number) <= one.endLine);
    },
    press: (entry, at, extend, held) => {
      const anchor = extend && selection && selection.path === entry.file.path ? selection.anchor : at;
      const next = { path: entry.file.path, anchor, focus: at, held };
      setSelection(next);
      if (!held) finish(next);
    },
    over: (entry, at) => setSelection((now) => (now?.held && now.path === entry.file.path && now.focus !== at ? { ...now, focus: at } : now)),
    drawDraft: (entry, side, lines) => commits && setDraft({ path: entry.file.path, side, start: 1, end: Math.max(1, lines), commit: side === "head" ? commits.head : commits.base }),
  };

  const status = statusLine(latest, who);
  const built = (diffs ?? []).filter((diff) => diff.status === "built" && !diff.id.startsWith("pending:"));

  const prepare = () => {
    setAsking(false);
    const at = Date.now();
    const waiting: Diff = { id: pendingId(), repositoryId, number, headSha: pull?.headSha ?? "", baseSha: "", status: "waiting", startedBy: me, leasedOn: null, heardAt: null, leaseUntil: null, attempts: 0, layers: [], groups: null, files: 0, truncated: false, error: null, supersededBy: null, createdAt: at, updatedAt: at };
    setPlaceholder(waiting);
    void run(() => pullsApi.startDiff(repositoryId, number)).then(async () => {
      await reloadDiffs();
      setPlaceholder(null);
    });
  };

  return (
    <ReviewContext.Provider value={actions}>
      {/* Narrow, the bars above scroll away, and the changed files go below the diff, which is given the whole height. */}
      <div className="flex h-full min-h-0 flex-col @max-[44em]/view:overflow-y-auto" data-view="pull-review">
        <div className="flex h-11 shrink-0 items-center gap-2 border-b border-hairline px-3 @max-[44em]/view:h-auto @max-[44em]/view:min-h-11 @max-[44em]/view:flex-wrap @max-[44em]/view:py-1.5">
          <span className={status.tone === "danger" ? "text-ui text-danger" : "text-ui text-mute"}>{status.text}</span>
          {checking && <Spinner label="Checking for a newer version" />}
          {shownProgress && (
            <span className="flex items-center gap-1 text-ui text-mute">
              <Spinner label="Preparing it for review" />
              {progressLine(shownProgress)}
            </span>
          )}
          <span className="ms-auto flex flex-wrap items-center gap-2">
            {built.length >= 2 && (
              <Select
                label="The order shown"
                placeholder="Earlier orders"
                value={shown?.id ?? null}
                options={built.map((diff, index) => ({ value: diff.id, label: `${diff.headSha.slice(0, 7)} · ${relativePast(diff.updatedAt)}${index === 0 ? " · latest" : ""}` }))}
                onChange={setPicked}
              />
            )}
            <Button icon="link" onClick={() => void run(() => visitsApi.openLink(pullAddress(linked.owner, linked.name, number, pull?.url)))}>
              Open on GitHub
            </Button>
            <Button variant="primary" disabled={!pull} onClick={() => (isPreparing(latest) ? setAsking(true) : prepare())}>
              Prepare for review
            </Button>
          </span>
        </div>
        {asking && (
          <Dialog title={startOverTitle(latest, who)} onClose={() => setAsking(false)}>
            <p className="text-ui text-body">Its desktop stops ordering the files, and yours orders them again at the pull request's head.</p>
            <div className="mt-4 flex justify-end gap-2">
              <Button onClick={() => setAsking(false)}>Cancel</Button>
              <Button variant="primary" onClick={prepare}>
                Start over
              </Button>
            </div>
          </Dialog>
        )}
        <div className="shrink-0 space-y-2 border-b border-hairline px-4 py-3">
          <ScreenHeading className="text-heading-md font-medium text-ink">{pull ? pull.title : `${label} · Not found on GitHub`}</ScreenHeading>
          {pull && (
            <p className="text-ui text-mute">
              <span data-state={pull.state}>{pull.state}</span> {pull.headRef} → {pull.baseRef} · {pull.author?.login ?? ""} {shortDate(pull.updatedAt)} ·{" "}
              <span className="text-success">+{pull.additions}</span> <span className="text-danger">−{pull.deletions}</span> · {pull.changedFiles} {pull.changedFiles === 1 ? "file" : "files"}
            </p>
          )}
          {shown && pull && shown.headSha !== pull.headSha && (
            <Callout title="The pull request has new commits since">Its order may miss what they changed: prepare it for review again.</Callout>
          )}
          {shown && shown.status === "built" && shown.layers.length === 0 && (
            <Callout title="This repository had no layers">So every file is in Other. Set its layers in Settings › GitHub, then prepare it for review again.</Callout>
          )}
        </div>
        {layout === null ? (
          <Skeleton label="Loading its changed files" className="m-4 h-40" />
        ) : (
          <div className="flex min-h-0 flex-1 @max-[44em]/view:h-full @max-[44em]/view:flex-none @max-[44em]/view:flex-col">
            <Stream ref={stream} items={items} busy={!whole} commits={commits} handlers={handlers} />
            <SideList
              layout={layout}
              viewed={viewed}
              annotations={annotations}
              mark={mark}
              jump={(file, test) => {
                if (test) setTestsOpen(true);
                setPendingJump(file.path);
              }}
            />
          </div>
        )}
      </div>
    </ReviewContext.Provider>
  );
}
