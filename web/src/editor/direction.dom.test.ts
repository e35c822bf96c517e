// @vitest-environment happy-dom
// The directions the view draws, read from its blocks, against a walk over the whole text: after
// wraps into quotes and lists, items sunk and lifted, splits, joins and typing, in seeded scripts.
import { afterEach, describe, expect, it } from "vitest";
import type { Node as PMNode, NodeType } from "@tiptap/pm/model";
import { liftListItem, sinkListItem, wrapInList } from "@tiptap/pm/schema-list";
import { EditorState, TextSelection, type Command } from "@tiptap/pm/state";
import { canJoin, findWrapping, joinPoint, liftTarget } from "@tiptap/pm/transform";
import { type DecorationSet, EditorView } from "@tiptap/pm/view";
import { seeded, type Random } from "../../tests/random";
import { directionPlugin } from "./direction";
import { shown, walkedMarks } from "../../tests/directions";

const directionKey = { getState: (state: EditorState) => state.plugins[0].getState(state).set };
import { pageSchema } from "./extensions";
import { markdownCodec } from "./markdown";

const codec = markdownCodec(pageSchema());
const schema = pageSchema();
const views: EditorView[] = [];
afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  document.body.innerHTML = "";
});

function open(markdown: string): EditorView {
  const element = document.createElement("div");
  document.body.append(element);
  const view = new EditorView(element, { state: EditorState.create({ doc: codec.read(markdown), plugins: [directionPlugin()] }) });
  views.push(view);
  return view;
}

// Each node's direction as a reader sees it (its own `dir` or the nearest one around it, `-` where the
// browser reads it), beside a walk's; then the marks held beside the marks the walk needs.
function compared(view: EditorView): { drawn: string[]; walked: string[] } {
  const doc = view.state.doc;
  const drawn: string[] = [];
  const walked: string[] = [];
  for (const { pos, dir } of shown(doc)) {
    const name = `${pos} ${doc.nodeAt(pos)!.type.name}`;
    const dom = view.nodeDOM(pos);
    const around = dom instanceof HTMLElement ? dom.closest("[dir]")?.getAttribute("dir") : "?";
    drawn.push(`${name} ${around === "auto" || around == null ? "-" : around}`);
    walked.push(`${name} ${dir ?? "-"}`);
  }
  // The marks held, which the next change maps, are the walk's too.
  const held = (directionKey.getState(view.state) as DecorationSet)
    .find()
    .map((deco) => `${deco.from}-${deco.to}:${deco.spec.dir}`)
    .sort();
  drawn.push(...held);
  walked.push(...walkedMarks(doc));
  return { drawn, walked };
}

function run(view: EditorView, command: Command): boolean {
  return command(view.state, view.dispatch);
}

function selectAll(view: EditorView): void {
  const doc = view.state.doc;
  view.dispatch(view.state.tr.setSelection(TextSelection.between(doc.resolve(0), doc.resolve(doc.content.size))));
}

// The page editor's wraps and lifts, as its keys and toolbar run them.
const wrapIn = (type: NodeType): Command => (state, dispatch) => {
  const range = state.selection.$from.blockRange(state.selection.$to);
  const wrapping = range && findWrapping(range, type);
  if (!range || !wrapping) return false;
  dispatch?.(state.tr.wrap(range, wrapping).scrollIntoView());
  return true;
};
const lift: Command = (state, dispatch) => {
  const range = state.selection.$from.blockRange(state.selection.$to);
  const target = range && liftTarget(range);
  if (!range || target == null) return false;
  dispatch?.(state.tr.lift(range, target));
  return true;
};

describe("the directions the view draws", () => {
  it.each<[string, string, (view: EditorView) => void]>([
    ["a list with a Hebrew item quoted whole", "hello\n\n- abc\n- שלום\n\nx", (view) => (selectAll(view), run(view, wrapIn(schema.nodes.blockquote)))],
    ["paragraphs of both scripts made a list", "hello\n\nשלום\n\nمرحبا", (view) => (selectAll(view), run(view, wrapInList(schema.nodes.bulletList)))],
    ["a Hebrew item sunk under the one before", "- abc\n- שלום\n- x", (view) => {
      const doc = view.state.doc;
      let at = 0;
      doc.descendants((node, pos) => (node.isText && node.text === "שלום" ? ((at = pos + 1), false) : true));
      view.dispatch(view.state.tr.setSelection(TextSelection.create(doc, at)));
      run(view, sinkListItem(schema.nodes.listItem));
    }],
    ["a quoted list lifted out", "> - abc\n> - שלום", (view) => (selectAll(view), run(view, lift))],
  ])("match a walk after %s", (_case, markdown, edit) => {
    const view = open(markdown);
    edit(view);
    const { drawn, walked } = compared(view);
    expect(drawn).toEqual(walked);
  });
});

// Texts of blocks in both scripts and none, at every depth.
const STARTS = [
  "hello\n\n- abc\n- שלום\n\nx",
  "123\n\nשלום\n\n- 12\n- abc\n  - مرحبا\n- 34\n\n> 55\n>\n> مرحبا\n\nhello",
  "- [ ] task\n- [x] משימה\n\n1. one\n2. שתיים\n\n> quote\n> - in it",
  "שלום\n\n456\n\n> - abc\n> - 1\n\nend",
];
const LETTERS = ["a", "z", "ש", "ם", "م", "ع", "1", " "];

// One random edit of a member's: typing, deleting, splitting, joining, wrapping, sinking or lifting.
function step(view: EditorView, random: Random): string {
  const { state } = view;
  const size = state.doc.content.size;
  const texts: number[] = [];
  state.doc.descendants((node, pos) => {
    if (node.isTextblock) for (let i = 0; i <= node.content.size; i++) texts.push(pos + 1 + i);
    return true;
  });
  const at = texts.length > 0 ? random.pick(texts) : 1;
  const other = texts.length > 0 ? random.pick(texts) : 1;
  const [from, to] = at <= other ? [at, other] : [other, at];
  const select = () => view.dispatch(state.tr.setSelection(TextSelection.create(state.doc, from, to)));
  switch (random.below(9)) {
    case 0:
    case 1: {
      const letter = random.pick(LETTERS);
      view.dispatch(state.tr.insertText(letter, at));
      return `type ${letter} at ${at}`;
    }
    case 2:
      if (from === to) return "nothing";
      view.dispatch(state.tr.delete(from, to));
      return `delete ${from}-${to}`;
    case 3: {
      const $at = state.doc.resolve(at);
      if ($at.parent.type.spec.code) return "nothing";
      view.dispatch(state.tr.split(at, $at.depth > 1 && $at.node($at.depth - 1).type.name.endsWith("tem") && random.chance(0.5) ? 2 : 1));
      return `split at ${at}`;
    }
    case 4: {
      const point = joinPoint(state.doc, at, -1);
      if (point == null || point <= 0 || point >= size || !canJoin(state.doc, point)) return "nothing";
      view.dispatch(state.tr.join(point));
      return `join at ${point}`;
    }
    case 5:
      select();
      return `quote ${from}-${to}: ${run(view, wrapIn(schema.nodes.blockquote))}`;
    case 6:
      select();
      return `list ${from}-${to}: ${run(view, wrapInList(random.pick([schema.nodes.bulletList, schema.nodes.orderedList])))}`;
    case 7:
      select();
      return `sink ${from}-${to}: ${run(view, sinkListItem(schema.nodes.listItem)) || run(view, sinkListItem(schema.nodes.taskItem))}`;
    default:
      select();
      return `lift ${from}-${to}: ${run(view, liftListItem(schema.nodes.listItem)) || run(view, lift)}`;
  }
}

describe("seeded scripts of edits", () => {
  const SEEDS = Number(process.env.DIRECTION_SEEDS ?? 300);
  it(`draw every block in a walk's direction after each step, over ${SEEDS} scripts`, () => {
    const failed: string[] = [];
    for (let seed = 1; seed <= SEEDS; seed++) {
      const random = seeded(seed);
      const view = open(random.pick(STARTS));
      const steps: string[] = [];
      for (let i = 0; i < 25; i++) {
        try {
          steps.push(step(view, random));
        } catch (error) {
          // A step that does not fit the schema is one no key makes.
          if (!(error instanceof Error && error.name === "TransformError")) throw error;
          steps.push("nothing");
        }
        const { drawn, walked } = compared(view);
        if (drawn.join("|") !== walked.join("|")) {
          failed.push(`seed ${seed}: ${steps.join("; ")}\n  drawn  ${drawn.join(", ")}\n  walked ${walked.join(", ")}\n  in ${codec.write(view.state.doc as PMNode).replace(/\n/g, "⏎")}`);
          break;
        }
      }
      view.destroy();
      views.splice(views.indexOf(view), 1);
    }
    expect({ failing: failed.length, first: failed.slice(0, 3) }).toEqual({ failing: 0, first: [] });
    // Sized for a machine with every core busy.
  }, 600_000);
});
