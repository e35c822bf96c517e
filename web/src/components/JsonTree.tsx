// A JSON value as a tree: objects and arrays show their size and open on a press; "Expand all" and
// "Collapse all" act on the whole tree.
import { useState } from "react";
import { TextButton } from "./buttons";
import { Icon } from "./icons";

type Props = { value: unknown; open: number };

function Node({ name, value, depth, open, version }: { name: string | null; value: unknown; depth: number; open: number; version: number }) {
  const [shown, setShown] = useState<{ version: number; open: boolean }>({ version, open: depth < open });
  const isOpen = shown.version === version ? shown.open : depth < open;
  const label = name === null ? null : <span className="text-mute">{name}: </span>;
  if (value === null || typeof value !== "object") {
    return (
      <div className="ps-4 whitespace-pre-wrap break-all">
        {label}
        <span className={typeof value === "string" ? "text-success" : "text-accent"}>{JSON.stringify(value) ?? "undefined"}</span>
      </div>
    );
  }
  const entries: [string, unknown][] = Array.isArray(value) ? value.map((v, i) => [String(i), v]) : Object.entries(value);
  const size = Array.isArray(value) ? `[${entries.length}]` : `{${entries.length}}`;
  return (
    <div>
      <button type="button" aria-expanded={isOpen} className="flex items-center gap-1 text-start" onClick={() => setShown({ version, open: !isOpen })}>
        <Icon name={isOpen ? "chevronDown" : "chevronRight"} size={12} />
        {label}
        <span className="text-mute">{size}</span>
      </button>
      {isOpen && (
        <div className="ps-3">
          {entries.map(([key, v]) => (
            <Node key={key} name={key} value={v} depth={depth + 1} open={open} version={version} />
          ))}
        </div>
      )}
    </div>
  );
}

export function JsonTree({ value, open }: Props) {
  // Expanding or collapsing everything starts every node again from one depth.
  const [all, setAll] = useState<{ version: number; open: number }>({ version: 0, open });
  return (
    <div data-json-tree className="max-h-[24rem] overflow-auto rounded-md bg-hairline-soft p-2 font-mono text-body-sm">
      <div className="mb-1 flex gap-3">
        <TextButton onClick={() => setAll((now) => ({ version: now.version + 1, open: Number.POSITIVE_INFINITY }))}>Expand all</TextButton>
        <TextButton onClick={() => setAll((now) => ({ version: now.version + 1, open: 0 }))}>Collapse all</TextButton>
      </div>
      <Node key={all.version} name={null} value={value} depth={0} open={all.open} version={all.version} />
    </div>
  );
}
