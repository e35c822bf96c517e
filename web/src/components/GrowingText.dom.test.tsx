// @vitest-environment happy-dom
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { GrowingText } from "./fields";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
let events: string[];

function Box({ singleLine }: { singleLine: boolean }) {
  const [text, setText] = useState("");
  return <GrowingText label="Note" value={text} onChange={(t) => (events.push(`change ${JSON.stringify(t)}`), setText(t))} singleLine={singleLine} onSubmit={() => events.push("submit")} onCancel={() => events.push("cancel")} />;
}

function typeValue(box: HTMLTextAreaElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
  act(() => {
    setter.call(box, text);
    box.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const press = (box: HTMLTextAreaElement, init: KeyboardEventInit) => act(() => void box.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));

beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  events = [];
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe("the growing text box", () => {
  it.each([
    { singleLine: true, typed: "one\ntwo\r\nthree", value: "one two three", keys: [{ key: "Enter" }, { key: "Escape" }], heard: ["submit", "cancel"] },
    { singleLine: false, typed: "one\ntwo", value: "one\ntwo", keys: [{ key: "Enter" }, { key: "Enter", ctrlKey: true }, { key: "Escape" }], heard: ["submit", "cancel"] },
  ])("one line $singleLine: reads the text and its keys", ({ singleLine, typed, value, keys, heard }) => {
    act(() => root.render(<Box singleLine={singleLine} />));
    const box = host.querySelector("textarea")!;
    typeValue(box, typed);
    expect(events).toEqual([`change ${JSON.stringify(value)}`]);
    expect(box.value).toBe(value);
    events = [];
    for (const key of keys) press(box, key);
    expect(events).toEqual(heard);
  });
});
