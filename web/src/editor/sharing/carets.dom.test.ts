// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import * as Y from "yjs";
import { FakeRelay, relayWire } from "../../../tests/fake-relay";
import { Room } from "./room";
import { sharedExtensions } from "../shared";
import { yCursorPluginKey } from "@tiptap/y-tiptap";
import { caretColour, caretElement, selectionTint } from "./carets";

describe("a remote caret's colours", () => {
  it.each([
    ["#5e6ad2", "#5e6ad2", "#5e6ad238"],
    ["#ABCDEF", "#ABCDEF", "#ABCDEF38"],
    ["#abc", "transparent", "transparent"],
    ["red", "transparent", "transparent"],
    ["#5e6ad2; background: url(x)", "transparent", "transparent"],
    [undefined, "transparent", "transparent"],
  ])("%j", (colour, caret, selection) => {
    expect(caretColour(colour)).toBe(caret);
    expect(selectionTint(colour)).toBe(selection);
  });
});

describe("a remote caret's label", () => {
  it.each([
    [0, "0ms"],
    [1200, "-1200ms"],
    [2999, "-2999ms"],
  ])("shows %i ms after a change, started that far into its fade", (age, delay) => {
    const label = caretElement({ name: "Ann", color: "#5e6ad2" }, age).querySelector<HTMLElement>(".shared-caret-label");
    expect(label?.textContent).toBe("Ann");
    expect(label?.style.animationDelay).toBe(delay);
  });

  it("is gone 3 s after the last change", () => {
    expect(caretElement({ name: "Ann", color: "#5e6ad2" }, 3000).querySelector(".shared-caret-label")).toBeNull();
  });
});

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
    extensions: [
      StarterKit.configure({ undoRedo: false }),
      ...sharedExtensions({ document: room.doc, awareness: room.awareness, field: "page", ready: true, writer: { member: "u-ann", name: "Ann", color: "#5e6ad2" } }),
    ],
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

describe("the carets drawn", () => {
  it("are drawn again when another member's caret moves, not when only the member's own does", async () => {
    const ann = join("ann");
    const ben = join("ben");
    const annEditor = editorOn(ann);
    await settle();
    const fragment = ben.doc.getXmlFragment("page");
    const benAt = (index: number) => {
      const at = Y.createRelativePositionFromTypeIndex(fragment.get(0) as Y.XmlElement, 0);
      const to = Y.createRelativePositionFromTypeIndex((fragment.get(0) as Y.XmlElement).get(0) as Y.XmlText, index);
      ben.awareness.setLocalState({ user: { member: "u-ben", name: "Ben", color: "#26a69a" }, cursor: { anchor: index === 0 ? at : to, head: index === 0 ? at : to } });
    };
    benAt(0);
    await settle();
    const drawn = () => yCursorPluginKey.getState(annEditor.state);
    const widgets = () => drawn()?.find().filter((deco) => deco.from === deco.to).map((deco) => deco.from);
    const first = drawn();
    expect(widgets()).toHaveLength(1);

    const own = Y.createRelativePositionFromTypeIndex((ann.doc.getXmlFragment("page").get(0) as Y.XmlElement).get(0) as Y.XmlText, 3);
    ann.awareness.setLocalStateField("cursor", { anchor: own, head: own });
    await settle();
    expect(drawn()).toBe(first);

    const before = widgets();
    benAt(6);
    await settle();
    expect(drawn()).not.toBe(first);
    expect(widgets()).not.toEqual(before);
    expect(annEditor.view.dom.querySelector(".shared-caret")?.textContent).toBe("Ben");
  });
});
