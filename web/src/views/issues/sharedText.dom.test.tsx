// @vitest-environment happy-dom
import { act } from "react";
import type { Editor } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { settle, useTestRoot } from "../../lib/testing";
import MarkdownEditor from "../../editor/MarkdownEditor";
import { emitForTests } from "../../ipc/bridge";
import { useLoad } from "../../ipc/hooks";
import { currentToasts } from "../../ipc/toasts";
import { SAVE_AFTER_MS, useOpenRecord, useSharedText, type Loader } from "./sharedText";

// Signed out: the record's page edits alone, with no room.
vi.mock("../../components/window", async (original) => ({
  ...(await original<typeof import("../../components/window")>()),
  useWindow: () => ({ account: { state: "signed-out" }, members: [] }),
}));

const { root, host } = useTestRoot();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
});
afterEach(() => {
  vi.useRealTimers();
});

function editorIn(element: HTMLElement): Editor {
  const dom = element.querySelector(".ProseMirror") as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error("no editor");
  return dom.editor;
}

// An item's description edited alone, out of any room, as an issue's page holds it.
function Description({ saved, save, drawn }: { saved: string; save: (text: string) => Promise<unknown>; drawn: () => void }) {
  drawn();
  const description = useSharedText({ room: null, ready: true, keeps: false, writer: null, field: "page", format: "page", saved, blankSaves: true, save });
  return <MarkdownEditor label="The issue's description" value={description.value} onEdit={description.onChange} shared={description.shared} />;
}

describe("a description edited alone", () => {
  it("draws its page again and saves only once the keys pause, with every key's text", async () => {
    const saves: string[] = [];
    let drawings = 0;
    const long = Array.from({ length: 200 }, (_, i) => `Paragraph ${i} of a long description.`).join("\n\n");
    act(() =>
      root().render(
        <Description
          saved={long}
          save={async (text) => saves.push(text)}
          drawn={() => {
            drawings += 1;
          }}
        />,
      ),
    );
    const editor = editorIn(host());
    act(() => {
      editor.view.focus();
      editor.commands.setTextSelection(1);
    });
    const before = drawings;
    for (const key of "typed in turn") {
      act(() => editor.view.dispatch(editor.state.tr.insertText(key)));
      // The frame after the key, and the report after it.
      act(() => void vi.advanceTimersByTime(20));
    }
    expect(drawings).toBe(before);
    expect(saves).toEqual([]);
    act(() => void vi.advanceTimersByTime(SAVE_AFTER_MS));
    expect(saves).toEqual([`typed in turnParagraph 0 of a long description.\n\n${long.slice(long.indexOf("Paragraph 1 "))}`]);
    // The page holds the saved text as its value from then on, and the editor keeps what was typed.
    expect(drawings).toBe(before + 1);
    expect(editor.state.doc.firstChild?.textContent).toBe("typed in turnParagraph 0 of a long description.");
  });

  it("leaves nothing to run after a key but the frame's report", () => {
    act(() => root().render(<Description saved={"A short description."} save={async () => undefined} drawn={() => undefined} />));
    const editor = editorIn(host());
    act(() => {
      editor.view.focus();
      editor.commands.setTextSelection(1);
    });
    act(() => void vi.advanceTimersByTime(20));
    expect(vi.getTimerCount()).toBe(0);
    act(() => editor.view.dispatch(editor.state.tr.insertText("x")));
    // The report's frame and the timer that stands in for a frame that never comes.
    expect(vi.getTimerCount()).toBe(2);
    // Then the save alone waits.
    act(() => void vi.advanceTimersByTime(20));
    expect(vi.getTimerCount()).toBe(1);
  });
});

const Note = z.object({ id: z.string(), updatedAt: z.number(), title: z.string() });
type Note = z.output<typeof Note>;
const noteParts = (note: Note) => [{ field: "title", format: "line" as const, text: note.title }];

describe("an open record's save", () => {
  // An item's page as an issue's holds it: its record loaded, read again on the issues' notices.
  function mount(stored: { note: Note }, update: (id: string, change: { title: string }) => Promise<Note>) {
    const seen = { reads: 0, draws: 0, current: null as Note | null, save: (_: { title: string }) => Promise.resolve(false) };
    function Open({ fetched, loader }: { fetched: Note; loader: Loader<Note> }) {
      const { current, save } = useOpenRecord<Note, { title: string }>("issue", fetched, Note, noteParts, update, loader);
      seen.draws += 1;
      Object.assign(seen, { current, save });
      return <h1>{current.title}</h1>;
    }
    function Page() {
      const [loaded, reload, , take] = useLoad(
        async () => {
          seen.reads += 1;
          return structuredClone(stored.note);
        },
        ["note", "n1"],
        { topics: ["issues"] },
      );
      return loaded.state === "ready" ? <Open key={loaded.data.id} fetched={loaded.data} loader={{ reload, take }} /> : null;
    }
    act(() => root().render(<Page />));
    return seen;
  }

  it("takes a saved change's answer as the record, not read again and drawn once, and a notice's read of it draws nothing", async () => {
    const stored = { note: { id: "n1", updatedAt: 1, title: "Old title" } };
    const seen = mount(stored, async (id, change) => {
      stored.note = { id, updatedAt: 2, title: change.title };
      return structuredClone(stored.note);
    });
    await settle();
    const drawn = seen.draws;
    await act(async () => void (await seen.save({ title: "New title" })));
    await settle();
    expect(seen.reads).toBe(1);
    expect(seen.draws).toBe(drawn + 1);
    expect(host().querySelector("h1")?.textContent).toBe("New title");
    act(() => emitForTests("monitor-changed", ["issues"]));
    await settle();
    expect(seen.reads).toBe(2);
    expect(seen.draws).toBe(drawn + 1);
    // Another member's change after it still arrives.
    stored.note = { id: "n1", updatedAt: 3, title: "Their title" };
    act(() => emitForTests("monitor-changed", ["issues"]));
    await settle();
    expect(host().querySelector("h1")?.textContent).toBe("Their title");
  });

  it("reports a refused change and shows the stored record the read after it brings", async () => {
    const stored = { note: { id: "n1", updatedAt: 1, title: "Old title" } };
    const seen = mount(stored, async () => {
      stored.note = { id: "n1", updatedAt: 5, title: "Stored meanwhile" };
      throw new Error("The issue was changed meanwhile.");
    });
    await settle();
    let saved: boolean | null = null;
    await act(async () => {
      saved = await seen.save({ title: "Refused title" });
    });
    await settle();
    expect(saved).toBe(false);
    expect(seen.reads).toBe(2);
    expect(seen.current?.title).toBe("Stored meanwhile");
    expect(host().querySelector("h1")?.textContent).toBe("Stored meanwhile");
    expect(currentToasts().map((t) => t.message)).toContain("The issue was changed meanwhile.");
  });
});
