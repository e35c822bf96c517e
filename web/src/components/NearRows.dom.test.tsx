// @vitest-environment happy-dom
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it } from "vitest";
import { blockRange, NearList, useNearRows } from "./NearRows";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let box: HTMLElement;
const offsetHeight = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight")!;

type Row = { id: string; text: string };
const ROWS: Row[] = Array.from({ length: 500 }, (_, i) => ({ id: `r${i}`, text: `Row ${i}` }));

beforeEach(() => {
  box = document.createElement("div");
  box.style.overflowY = "auto";
  // This document lays nothing out: the box shows 200 pixels, ten rows of the estimate.
  Object.defineProperty(box, "clientHeight", { value: 200 });
  // …and measures each drawn row 20 pixels tall.
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.dataset.index === undefined ? 0 : 20;
    },
  });
  document.body.append(box);
  root = createRoot(box);
});

afterEach(() => {
  act(() => root.unmount());
  box.remove();
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", offsetHeight);
});

function scrollTo(top: number) {
  act(() => {
    box.scrollTop = top;
    box.dispatchEvent(new Event("scroll"));
  });
}

const shown = () => [...box.querySelectorAll("[data-row]")].map((el) => el.textContent);

it("draws each row's content once while the list scrolls past it, and again when the drawing changes", () => {
  const drawn = new Map<string, number>();
  let mark = (_: string) => {};
  function List() {
    const [suffix, setSuffix] = useState("");
    mark = setSuffix;
    return (
      <NearList
        items={ROWS}
        id={(row) => row.id}
        estimate={20}
        overscan={2}
        row={(row) => {
          drawn.set(row.id, (drawn.get(row.id) ?? 0) + 1);
          return <span data-row>{row.text + suffix}</span>;
        }}
      />
    );
  }
  act(() => root.render(<List />));
  expect(shown()).toContain("Row 0");
  for (let top = 20; top <= 2_000; top += 60) scrollTo(top);
  expect(shown()).toContain("Row 105");
  expect(shown()).not.toContain("Row 0");
  // Rows that left the window and came back are new rows; those that stayed were never drawn again.
  expect([...drawn.values()].every((times) => times === 1)).toBe(true);
  expect(drawn.size).toBeGreaterThan(100);

  // A new drawing of the rows reaches every row in the window.
  const before = new Map(drawn);
  act(() => mark("!"));
  expect(shown().every((text) => text!.endsWith("!"))).toBe(true);
  expect(shown().length).toBeGreaterThan(0);
  for (const text of shown()) {
    const id = `r${text!.slice(4, -1)}`;
    expect(drawn.get(id)).toBe((before.get(id) ?? 0) + 1);
  }
});

it.each([
  // In the middle of a run: that run alone.
  { start: 20, end: 25, overscan: 3, count: 500, drawn: [16, 31] },
  // The overscan reaching into the runs on either side draws both whole.
  { start: 17, end: 30, overscan: 3, count: 500, drawn: [0, 47] },
  // At the list's top and its end, runs stop at the list's own ends.
  { start: 0, end: 5, overscan: 8, count: 500, drawn: [0, 15] },
  { start: 490, end: 499, overscan: 3, count: 500, drawn: [480, 499] },
  { start: 0, end: 2, overscan: 3, count: 3, drawn: [0, 2] },
])("draws whole runs of 16 around rows $start to $end", ({ start, end, overscan, count, drawn }) => {
  const indexes = blockRange({ startIndex: start, endIndex: end, overscan, count }, 16);
  expect([indexes[0], indexes[indexes.length - 1]]).toEqual(drawn);
  expect(indexes).toEqual(Array.from({ length: drawn[1] - drawn[0] + 1 }, (_, k) => drawn[0] + k));
});

it("draws nothing of an empty list", () => {
  expect(blockRange({ startIndex: 0, endIndex: 0, overscan: 3, count: 0 }, 16)).toEqual([]);
});

it("draws a list of rows in runs again only when a scroll changes the runs drawn, not on every scrolled frame", () => {
  let drawings = 0;
  function Runs() {
    const { list, virtual, drawn, flowStyle } = useNearRows<HTMLDivElement>({ items: ROWS, estimate: 20, key: (index) => ROWS[index].id, overscan: 3, block: 16 });
    drawings++;
    return (
      <div ref={list} style={flowStyle}>
        {drawn.map((at) => (
          <div key={at.key} data-index={at.index} data-row ref={virtual.measureElement}>
            {ROWS[at.index].text}
          </div>
        ))}
      </div>
    );
  }
  act(() => root.render(<Runs />));
  const first = drawings;
  // A fling's frames, a row apart: a run of 16 rows lasts 16 of them.
  for (let top = 20; top <= 3_200; top += 20) scrollTo(top);
  expect(shown()).toContain("Row 165");
  expect(shown()).not.toContain("Row 0");
  // Ten runs went by in 160 frames: the list was drawn for each, not for every frame.
  expect(drawings - first).toBeGreaterThanOrEqual(9);
  expect(drawings - first).toBeLessThanOrEqual(24);
});

it("keeps the list's own style as runs of rows come and go, the first row drawn holding the space above it", () => {
  function Runs() {
    const { list, virtual, drawn, flowStyle, before } = useNearRows<HTMLDivElement>({ items: ROWS, estimate: 20, key: (index) => ROWS[index].id, overscan: 3, block: 16 });
    return (
      <div ref={list} data-holder style={flowStyle}>
        {drawn.map((at, k) => (
          <div key={at.key} data-index={at.index} data-row ref={virtual.measureElement} style={k === 0 ? { marginTop: before } : undefined}>
            {ROWS[at.index].text}
          </div>
        ))}
      </div>
    );
  }
  act(() => root.render(<Runs />));
  const holder = box.querySelector<HTMLElement>("[data-holder]")!;
  const style = holder.getAttribute("style");
  expect(style).toContain("height: 10000px");
  for (const top of [1_000, 3_200, 9_700, 4_000, 0]) {
    scrollTo(top);
    const rows = [...holder.querySelectorAll<HTMLElement>("[data-row]")];
    const first = Number(rows[0].dataset.index);
    // Whole runs around the view, the first as far down as the rows above it are tall; only it has a margin.
    expect(first % 16).toBe(0);
    expect(first * 20).toBeLessThanOrEqual(Math.max(0, top - 3 * 20));
    expect(rows[0].style.marginTop).toBe(`${first * 20}px`);
    expect(rows.slice(1).every((row) => row.style.marginTop === "")).toBe(true);
    expect(holder.getAttribute("style")).toBe(style);
  }
});
