// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import Collaboration from "@tiptap/extension-collaboration";
import * as Y from "yjs";
import { FakeRelay, relayWire } from "../../../tests/fake-relay";
import { Room } from "./room";
import { SharedCarets } from "./carets";

// Two members' editors on one room's `page` fragment: the other member's caret is drawn in their
// colour and goes as soon as the presence list no longer shows them on the item.

const idea = { kind: "idea", id: "i1" } as const;
let relay: FakeRelay;
const rooms: Room[] = [];
const editors: Editor[] = [];

function join(name: string): Room {
  const room = new Room(idea, relayWire(relay, name).wire, (doc) => {
    const paragraph = new Y.XmlElement("paragraph");
    paragraph.insert(0, [new Y.XmlText("Shared words")]);
    doc.getXmlFragment("page").insert(0, [paragraph]);
  });
  rooms.push(room);
  return room;
}

function editorOn(room: Room): Editor {
  const element = document.createElement("div");
  document.body.append(element);
  const editor = new Editor({
    element,
    extensions: [StarterKit.configure({ undoRedo: false }), Collaboration.configure({ document: room.doc, field: "page" }), SharedCarets.configure({ awareness: room.awareness })],
  });
  editors.push(editor);
  return editor;
}

async function settle() {
  for (let i = 0; i < 3; i++) {
    await relay.settled();
    await vi.advanceTimersByTimeAsync(50);
  }
}

beforeEach(() => {
  vi.useFakeTimers();
  relay = new FakeRelay();
});
afterEach(() => {
  editors.splice(0).forEach((editor) => editor.destroy());
  rooms.splice(0).forEach((room) => room.close());
  document.body.innerHTML = "";
  vi.useRealTimers();
});

describe("another member's caret", () => {
  it("is drawn in their colour with their name, and goes when the presence list drops them", async () => {
    const ann = join("ann");
    const ben = join("ben");
    const annEditor = editorOn(ann);
    await settle();
    expect(annEditor.getText()).toBe("Shared words");
    const at = Y.createRelativePositionFromTypeIndex(ben.doc.getXmlFragment("page"), 0);
    ben.awareness.setLocalState({ user: { member: "u-ben", name: "Ben", color: "#26a69a" }, cursor: { anchor: at, head: at } });
    await settle();
    const caret = () => annEditor.view.dom.querySelector<HTMLElement>(".shared-caret");
    expect(caret()?.style.borderColor).toBe("#26a69a");
    expect(caret()?.textContent).toBe("Ben");

    const entry = (member: string, item: { kind: string; id: string }) => ({ member, email: `${member}@example.com`, item });
    ann.present([entry("u-ann", idea), entry("u-ben", idea)]);
    expect(caret()).not.toBeNull();
    ann.present([entry("u-ann", idea)]);
    await vi.advanceTimersByTimeAsync(1);
    expect(caret()).toBeNull();
  });
});
