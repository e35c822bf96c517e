import { useMemo } from "react";
import type { File } from "../../../ipc/generated";
import { useColours } from "./colours";
import { entryOf, type Row } from "./rows";
import { LineRow } from "./Stream";

/** A patch drawn with the review's own lines and colours, for previews outside a pull request. */
export default function PatchPreview({ path, patch, label }: { path: string; patch: string; label: string }) {
  const entry = useMemo(() => {
    const file: File = { path, status: "modified", additions: 0, deletions: 0, patch, previous: null };
    return entryOf(file, null, false);
  }, [path, patch]);
  const visible = useMemo(() => [entry], [entry]);
  const colours = useColours(visible, null).get(path) ?? null;
  return (
    // A diff keeps its lines: narrow, it scrolls sideways inside its own box, which holds nothing to
    // focus, so the keyboard scrolls it itself.
    <div role="figure" aria-label={label} tabIndex={0} data-two-way className="overflow-x-auto rounded-md py-1 ring-1 ring-hairline">
      {entry.lines.map((line, at) => {
        const row: Extract<Row, { kind: "line" }> = { kind: "line", entry, at, line, first: entry.hunkStarts.has(at) };
        return <LineRow key={at} row={row} tokens={colours?.[at] ?? null} selected={false} tinted={false} handlers={null} />;
      })}
    </div>
  );
}
