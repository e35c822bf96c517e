// @vitest-environment happy-dom
// Measures the page editor on a 50,000-character Markdown document, bound to a shared room (filled
// by the keeper, over the fake relay) against the editor without a room: the load (from the text to
// the editor built), and one keystroke with its Markdown written (median and 95th percentile).
// Prints milliseconds. Run with `npx vitest run --config vitest.bench.config.ts
// tests/sharing-editor.bench.ts`; the tests never run it.
import { it } from "vitest";
import { Editor } from "@tiptap/core";
import { pageExtensions, pageSchema } from "../src/editor/extensions";
import { markdownCodec } from "../src/editor/markdown";
import { sharedExtensions } from "../src/editor/shared";
import { putText } from "../src/editor/sharing/fragments";
import { Room } from "../src/editor/sharing/room";
import { FakeRelay, relayWire } from "./fake-relay";

const KEYS = 200;

function document50k(): string {
  const blocks: string[] = [];
  for (let i = 0; blocks.join("\n\n").length < 50_000; i++) {
    if (i % 10 === 0) blocks.push(`## Part ${i / 10 + 1}`);
    else if (i % 7 === 0) blocks.push(`- first point with **bold** words\n- second point with a [link](https://example.com/${i})\n  - nested`);
    else blocks.push(`Paragraph ${i}: some *emphasised* text, \`code\`, and enough plain words to make a line or two of prose.`);
  }
  return blocks.join("\n\n").slice(0, 50_000);
}

const percentile = (values: number[], p: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

function measure(name: string, build: () => Editor) {
  const codec = markdownCodec(pageSchema());
  const started = performance.now();
  const editor = build();
  const load = performance.now() - started;
  const keys: number[] = [];
  for (let i = 0; i < KEYS; i++) {
    const at = performance.now();
    editor.view.dispatch(editor.state.tr.insertText("x", Math.floor(editor.state.doc.content.size / 2)));
    codec.write(editor.state.doc);
    keys.push(performance.now() - at);
  }
  editor.destroy();
  console.log(`${name}: load ${load.toFixed(0)} ms; keystroke with its Markdown: median ${percentile(keys, 0.5).toFixed(1)} ms, 95th percentile ${percentile(keys, 0.95).toFixed(1)} ms`);
}

it("loads and types into a 50,000-character document with and without a room", async () => {
  const text = document50k();
  const codec = markdownCodec(pageSchema());
  measure("without a room", () => new Editor({ element: document.createElement("div"), extensions: pageExtensions({ undo: true }), content: codec.read(text).toJSON() }));

  const relay = new FakeRelay();
  const filling = performance.now();
  const room = new Room({ kind: "idea", id: "i1" }, relayWire(relay, "ada").wire, (doc) => putText(doc, "page", "page", text));
  await relay.settled();
  console.log(`the keeper's fill of the room from the Markdown: ${(performance.now() - filling).toFixed(0)} ms`);
  measure("in a room", () => {
    const shared = { document: room.doc, awareness: room.awareness, field: "page", ready: true, writer: { member: "u1", name: "Ada", color: "#5e6ad2" } };
    return new Editor({ element: document.createElement("div"), extensions: [...pageExtensions({ undo: false }), ...sharedExtensions(shared)] });
  });
  room.close();
});
