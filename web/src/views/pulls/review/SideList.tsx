import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Tooltip } from "../../../components/tooltips";
import { Icon, type IconName } from "../../../components/icons";
import { useNearRows } from "../../../components/NearRows";
import { useAfterFirstPaint } from "../../../lib/settled";
import type { Annotation, File } from "../../../ipc/generated";
import { checkState, fileTree, openThreads, treePaths, type Layout, type TreeNode } from "./diff";

type Props = {
  layout: Layout;
  viewed: ReadonlySet<string> | null;
  annotations: readonly Annotation[];
  mark: (paths: string[]) => void;
  jump: (file: File, test: boolean) => void;
};

function Check({ label, paths, viewed, mark }: { label: string; paths: string[]; viewed: ReadonlySet<string>; mark: (paths: string[]) => void }) {
  const box = useRef<HTMLInputElement>(null);
  const state = checkState(paths, viewed);
  useEffect(() => {
    if (box.current) box.current.indeterminate = state === "some";
  }, [state]);
  return <input ref={box} type="checkbox" aria-label={label} checked={state === "all"} aria-checked={state === "some" ? "mixed" : state === "all"} onChange={() => mark(paths)} />;
}

const STATUS_ICONS: Record<string, IconName> = { added: "plus", removed: "trash" };

/** A tree's node as one row of the list: its depth, and for a folder the key that folds it. */
type Row = { node: TreeNode; depth: number; key: string };

/** The rows of the nodes a member sees: every node, but none inside a folded folder. */
function visibleRows(nodes: readonly TreeNode[], folded: ReadonlySet<string>, prefix: string): Row[] {
  const rows: Row[] = [];
  const walk = (level: readonly TreeNode[], depth: number) => {
    for (const node of level) {
      const key = `${prefix}:${node.kind === "file" ? node.file.path : node.path}`;
      rows.push({ node, depth, key });
      if (node.kind === "folder" && !folded.has(key)) walk(node.children, depth + 1);
    }
  };
  walk(nodes, 0);
  return rows;
}

function NodeRow({ row, test, props, folded, fold }: { row: Row; test: boolean; props: Props; folded: boolean; fold: (key: string) => void }) {
  const { node, depth } = row;
  const indent = { paddingInlineStart: 8 + 12 * depth };
  if (node.kind === "folder") {
    const open = !folded;
    return (
      <div role="treeitem" aria-level={depth + 1} aria-expanded={open} aria-label={node.name}>
        <div className="flex items-center gap-1 py-0.5 text-ui text-mute" style={indent}>
          <button type="button" aria-label={open ? `Fold ${node.name}` : `Open ${node.name}`} onClick={() => fold(row.key)}>
            <Icon name={open ? "chevronDown" : "chevronRight"} size={12} />
          </button>
          <Icon name="folder" size={14} />
          <span className="min-w-0 flex-1 truncate">{node.name}</span>
          {props.viewed && <Check label={`${node.name} viewed`} paths={treePaths(node.children)} viewed={props.viewed} mark={props.mark} />}
        </div>
      </div>
    );
  }
  const { file } = node;
  const threads = openThreads(props.annotations, file.path);
  return (
    <div role="treeitem" aria-level={depth + 1} className="flex items-center gap-1 py-0.5 text-ui" style={indent}>
      <Icon name={STATUS_ICONS[file.status] ?? "edit"} size={12} className="shrink-0 text-mute" />
      <Tooltip label={file.path} className="min-w-0 flex-1">
        <button type="button" className="min-w-0 flex-1 truncate text-start text-body hover:text-ink" onClick={() => props.jump(file, test)}>
          {node.name}
        </button>
      </Tooltip>
      {threads > 0 && (
        <span className="inline-flex items-center gap-0.5 text-body-sm text-mute" aria-label={`${threads} open ${threads === 1 ? "thread" : "threads"}`}>
          <Icon name="agent" size={12} />
          {threads}
        </span>
      )}
      <span className="shrink-0 font-mono text-body-sm">
        <span className="text-success">+{file.additions}</span> <span className="text-danger">−{file.deletions}</span>
      </span>
      {props.viewed && <Check label={`${node.name} viewed`} paths={[file.path]} viewed={props.viewed} mark={props.mark} />}
    </div>
  );
}

// A group's tree as a flat list of rows, only those near the view drawn: a large pull request has
// thousands, and every group's tree scrolls in the same box.
function Tree({ title, files, prefix, test, props, folded, fold }: { title: string; files: readonly File[]; prefix: string; test: boolean; props: Props; folded: ReadonlySet<string>; fold: (key: string) => void }) {
  const nodes = useMemo(() => fileTree(files), [files]);
  const rows = useMemo(() => visibleRows(nodes, folded, prefix), [nodes, folded, prefix]);
  const { list, virtual, drawn, listStyle, rowStyle } = useNearRows<HTMLDivElement>({ items: rows, estimate: 24, key: (index) => rows[index].key, overscan: 16 });
  return (
    <div ref={list} role="tree" aria-label={title} className="relative" style={listStyle}>
      {drawn.map((at) => {
        const row = rows[at.index];
        return (
          <div key={at.key} data-index={at.index} ref={virtual.measureElement} className="absolute inset-x-0 top-0" style={rowStyle(at.start)}>
            <NodeRow row={row} test={test} props={props} folded={folded.has(row.key)} fold={fold} />
          </div>
        );
      })}
    </div>
  );
}

/**
 * The changed files as a tree per section, with the organisation's viewed marks. It draws after the
 * stream's first frame: a large pull request's tree takes as long to build and lay out as the stream.
 */
export function SideList(props: Props) {
  const painted = useAfterFirstPaint();
  return painted ? <Trees {...props} /> : <div className="w-72 shrink-0 border-s border-hairline" />;
}

function Trees(props: Props) {
  const { layout, viewed } = props;
  const groups = useMemo(
    () => [
      ...layout.sections.map((section) => ({ key: section.key, title: section.title, files: section.files.map((placed) => placed.file), test: false })),
      ...(layout.tests.length > 0 ? [{ key: "tests", title: "Tests", files: layout.tests, test: true }] : []),
    ],
    [layout],
  );
  // One group's tree is built and drawn per task, so that thousands of files never hold up a frame.
  const [built, setBuilt] = useState(1);
  useEffect(() => {
    if (built >= groups.length) return;
    const timer = setTimeout(() => setBuilt((count) => count + 1));
    return () => clearTimeout(timer);
  }, [built, groups.length]);
  const [folded, setFolded] = useState<ReadonlySet<string>>(() => new Set());
  const fold = useCallback((key: string) => {
    setFolded((now) => {
      const next = new Set(now);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
  }, []);
  const all = groups.flatMap((group) => group.files.map((file) => file.path));
  return (
    // Contained, so that the rows here are not laid out again each time the stream beside them draws new rows.
    <nav aria-label="The changed files" className="w-72 shrink-0 overflow-y-auto border-s border-hairline p-2 contain-strict @max-[44em]/view:h-[40%] @max-[44em]/view:w-full @max-[44em]/view:border-s-0 @max-[44em]/view:border-t">
      {viewed && (
        <p className="px-2 pb-2 text-body-sm text-mute">
          {all.filter((path) => viewed.has(path)).length} of {all.length} viewed
        </p>
      )}
      {groups.slice(0, built).map((group) => (
        <div key={group.key} className="mb-3">
          <div className="flex items-center gap-2 ps-2 py-1 text-body-sm font-medium text-ink">
            <span className="min-w-0 flex-1 truncate">
              {group.title} · {group.files.length}
            </span>
            {viewed && <Check label={`${group.title} viewed`} paths={group.files.map((file) => file.path)} viewed={viewed} mark={props.mark} />}
          </div>
          <Tree title={group.title} files={group.files} prefix={group.key} test={group.test} props={props} folded={folded} fold={fold} />
        </div>
      ))}
    </nav>
  );
}
