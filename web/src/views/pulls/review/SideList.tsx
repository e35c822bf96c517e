import { useEffect, useRef, useState } from "react";
import { Tooltip } from "../../../components/basics";
import { Icon, type IconName } from "../../../components/icons";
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

function Nodes({ nodes, depth, test, props }: { nodes: TreeNode[]; depth: number; test: boolean; props: Props }) {
  return (
    <ul role="group">
      {nodes.map((node) => (
        <NodeRow key={node.kind === "file" ? node.file.path : node.path} node={node} depth={depth} test={test} props={props} />
      ))}
    </ul>
  );
}

function NodeRow({ node, depth, test, props }: { node: TreeNode; depth: number; test: boolean; props: Props }) {
  const [open, setOpen] = useState(true);
  const indent = { paddingInlineStart: 8 + 12 * depth };
  if (node.kind === "folder") {
    return (
      <li role="treeitem" aria-expanded={open} aria-label={node.name}>
        <div className="flex items-center gap-1 py-0.5 text-ui text-mute" style={indent}>
          <button type="button" aria-label={open ? `Fold ${node.name}` : `Open ${node.name}`} onClick={() => setOpen(!open)}>
            <Icon name={open ? "chevronDown" : "chevronRight"} size={12} />
          </button>
          <Icon name="folder" size={14} />
          <span className="min-w-0 flex-1 truncate">{node.name}</span>
          {props.viewed && <Check label={`${node.name} viewed`} paths={treePaths(node.children)} viewed={props.viewed} mark={props.mark} />}
        </div>
        {open && <Nodes nodes={node.children} depth={depth + 1} test={test} props={props} />}
      </li>
    );
  }
  const { file } = node;
  const threads = openThreads(props.annotations, file.path);
  return (
    <li role="treeitem" aria-label={node.name} className="flex items-center gap-1 py-0.5 text-ui" style={indent}>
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
    </li>
  );
}

/** The changed files as a tree per section, with the organisation's viewed marks. */
export function SideList(props: Props) {
  const { layout, viewed } = props;
  const groups = [
    ...layout.sections.map((section) => ({ key: section.key, title: section.title, files: section.files.map((placed) => placed.file), test: false })),
    ...(layout.tests.length > 0 ? [{ key: "tests", title: "Tests", files: layout.tests, test: true }] : []),
  ];
  const all = groups.flatMap((group) => group.files.map((file) => file.path));
  return (
    // Contained, so a large pull request's thousands of rows here are not laid out again each time the
    // stream beside them draws new rows.
    <nav aria-label="The changed files" className="w-72 shrink-0 overflow-y-auto border-s border-hairline p-2 contain-strict">
      {viewed && (
        <p className="px-2 pb-2 text-body-sm text-mute">
          {all.filter((path) => viewed.has(path)).length} of {all.length} viewed
        </p>
      )}
      {groups.map((group) => (
        <div key={group.key} className="mb-3">
          <div className="flex items-center gap-2 ps-2 py-1 text-body-sm font-medium text-ink">
            <span className="min-w-0 flex-1 truncate">
              {group.title} · {group.files.length}
            </span>
            {viewed && <Check label={`${group.title} viewed`} paths={group.files.map((file) => file.path)} viewed={viewed} mark={props.mark} />}
          </div>
          <div role="tree" aria-label={group.title}>
            <Nodes nodes={fileTree(group.files)} depth={0} test={group.test} props={props} />
          </div>
        </div>
      ))}
    </nav>
  );
}
