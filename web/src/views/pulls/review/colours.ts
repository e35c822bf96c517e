import { useEffect, useRef, useState } from "react";
import { grammarFor, highlight, type Token } from "../../../domains/code/highlight";
import { fileAt } from "./contents";
import type { DiffLine } from "./diff";
import type { Entry } from "./rows";

export type LineTokens = readonly (readonly Token[] | null)[];

// Hunks are coloured alone first, cached by grammar and patch text, so a file reopened or shown
// twice is not coloured again.
const hunkColours = new Map<string, Promise<LineTokens>>();

async function colourHunks(entry: Entry, grammar: string): Promise<LineTokens> {
  const key = `${grammar}\u0000${entry.file.patch ?? ""}`;
  let known = hunkColours.get(key);
  if (!known) {
    known = (async () => {
      const tokens: (readonly Token[] | null)[] = entry.lines.map(() => null);
      const starts = [...entry.hunkStarts, entry.lines.length];
      for (let h = 0; h + 1 < starts.length; h += 1) {
        const at = (i: number) => starts[h]! + i;
        const hunk = entry.lines.slice(starts[h], starts[h + 1]);
        const sides = [
          hunk.flatMap((line, i) => (line.kind === "added" ? [] : [i])),
          hunk.flatMap((line, i) => (line.kind === "removed" ? [] : [i])),
        ];
        const [old, now] = await Promise.all(sides.map((indexes) => highlight(indexes.map((i) => hunk[i]!.text).join("\n"), grammar)));
        // Same lines take the new side's colours; removed lines the old side's.
        sides[0]!.forEach((i, position) => {
          if (hunk[i]!.kind === "removed") tokens[at(i)] = old![position] ?? null;
        });
        sides[1]!.forEach((i, position) => {
          tokens[at(i)] = now![position] ?? null;
        });
      }
      return tokens;
    })();
    known.catch(() => hunkColours.delete(key));
    hunkColours.set(key, known);
  }
  return known;
}

/** Each line takes its side's whole-file tokens; a side that could not be read keeps the hunk's. */
function byNumber(lines: readonly DiffLine[], base: Token[][] | null, head: Token[][] | null, hunks: LineTokens): LineTokens {
  return lines.map((line, at) => {
    const whole = line.kind === "removed" ? (line.before !== null && base ? base[line.before - 1] : undefined) : line.after !== null && head ? head[line.after - 1] : undefined;
    return whole ?? hunks[at] ?? null;
  });
}

export type Commits = { repositoryId: string; head: string; base: string };

/**
 * Colours the files whose lines are in view, 100 ms after that set changes: hunks first, then
 * both whole sides of each file, which replace the hunk colours for that patch. While `wait` holds
 * (the stream still laying out its later files and its side tree), nothing starts: a grammar's
 * first use compiles its patterns in one long task, which would hold that work up.
 */
export function useColours(visible: readonly Entry[], commits: Commits | null, wait = false): ReadonlyMap<string, LineTokens> {
  const [colours, setColours] = useState<ReadonlyMap<string, LineTokens>>(new Map());
  // Per file: coloured by hunks, or by its whole sides (which nothing replaces).
  const done = useRef(new Map<string, "hunks" | "whole">());
  const key = visible.map((entry) => entry.file.path).join("\n");
  const commitsKey = commits ? `${commits.repositoryId} ${commits.base} ${commits.head}` : "";
  useEffect(() => {
    done.current.forEach((stage, path) => stage === "whole" || done.current.delete(path));
  }, [commitsKey]);
  useEffect(() => {
    if (wait) return;
    let current = true;
    const timer = setTimeout(() => {
      for (const entry of visible) {
        const path = entry.file.path;
        const grammar = grammarFor(path);
        if (grammar === null || entry.file.patch === null || done.current.get(path) === "whole") continue;
        const put = (tokens: LineTokens, stage: "hunks" | "whole") => {
          if (!current || done.current.get(path) === "whole") return;
          done.current.set(path, stage);
          setColours((now) => new Map(now).set(path, tokens));
        };
        void colourHunks(entry, grammar)
          .then(async (tokens) => {
            put(tokens, "hunks");
            if (!commits) return;
            const { file } = entry;
            const [before, after] = await Promise.all([
              file.status === "added" ? null : fileAt(commits.repositoryId, file.previous ?? path, commits.base),
              file.status === "removed" ? null : fileAt(commits.repositoryId, path, commits.head),
            ]);
            const [old, now] = await Promise.all([before === null ? null : highlight(before, grammar), after === null ? null : highlight(after, grammar)]);
            put(byNumber(entry.lines, old, now, tokens), "whole");
          })
          // A file that cannot be fetched or coloured keeps what it has.
          .catch(() => undefined);
      }
    }, 100);
    return () => {
      current = false;
      clearTimeout(timer);
    };
    // The set of files in view and the commits are the key; the entries follow them.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, commitsKey, wait]);
  return colours;
}
