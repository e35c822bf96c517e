// @vitest-environment happy-dom
// Where the focus goes when the control that held it is taken out of a group of fields, in seeded
// scripts: a control, or the part holding it, taken out and parts put in around the place in the
// same moment, checked against a model of the group that says which control is nearest the place.
import { afterAll, beforeAll, expect, it } from "vitest";
import { seeded, type Random } from "../../tests/random";
import { keepFocusInPlace } from "./focus";

type Item = { id: string; kind: "button" | "disabled" | "text" };
type Part = { id: string; items: Item[] };

let unwatch = () => {};
beforeAll(() => {
  unwatch = keepFocusInPlace();
});
afterAll(() => unwatch());

let made = 0;
const fresh = (prefix: string) => `${prefix}${++made}`;

function makePart(random: Random): Part {
  const kinds = ["button", "button", "disabled", "text"] as const;
  return { id: fresh("p"), items: Array.from({ length: random.below(4) }, () => ({ id: fresh("i"), kind: random.pick(kinds) })) };
}

function drawItem(item: Item): Element {
  const el = document.createElement(item.kind === "text" ? "span" : "button");
  el.id = item.id;
  el.textContent = item.id;
  if (item.kind === "disabled") (el as HTMLButtonElement).disabled = true;
  return el;
}

// Text between the elements, as markup leaves it: a taken-out element's neighbour may be text.
function drawPart(part: Part, random: Random): Element {
  const el = document.createElement("div");
  el.id = part.id;
  for (const item of part.items) {
    if (random.chance(0.3)) el.append(" ");
    el.append(drawItem(item));
  }
  return el;
}

/** The first control of the nearest part after `at` that has one, else of the nearest before. */
function nearest<T>(list: T[], at: number, controlOf: (t: T) => string | null): string | null {
  for (let i = at; i < list.length; i++) {
    const found = controlOf(list[i]);
    if (found) return found;
  }
  for (let i = at - 1; i >= 0; i--) {
    const found = controlOf(list[i]);
    if (found) return found;
  }
  return null;
}
const itemControl = (item: Item) => (item.kind === "button" ? item.id : null);
const partControl = (part: Part) => part.items.find((item) => item.kind === "button")?.id ?? null;

function putIn(group: Element, parts: Part[], random: Random, count: number): void {
  for (let n = 0; n < count; n++) {
    const part = makePart(random);
    const at = random.below(parts.length + 1);
    const drawn = group.insertBefore(drawPart(part, random), at < parts.length ? document.getElementById(parts[at].id) : null);
    if (random.chance(0.3)) group.insertBefore(document.createTextNode(" "), drawn);
    parts.splice(at, 0, part);
  }
}

// Lets the observer's records, its microtask and the timer after it run.
const settled = async () => {
  for (let i = 0; i < 3; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

it.each([1, 2, 3, 4])("goes to the control nearest the place in its group, seed %i", async (seed) => {
  const random = seeded(seed);
  document.body.innerHTML = '<main><h1>The view</h1><div role="group" aria-label="Items"></div><button id="outside">Outside</button></main>';
  const group = document.querySelector('[role="group"]')!;
  const parts: Part[] = [];
  const steps: string[] = [];
  for (let step = 0; step < 150; step++) {
    while (!parts.some(partControl)) putIn(group, parts, random, random.between(3, 6));
    const holding = parts.filter(partControl);
    const part = random.pick(holding);
    const buttons = part.items.filter(itemControl);
    const item = random.pick(buttons);
    (document.getElementById(item.id) as HTMLElement).focus();
    const at = parts.indexOf(part);
    let expected: string | null;
    const kind = random.pick(["control", "part", "part and more"] as const);
    if (kind === "control") {
      // The control alone goes, its part stays.
      const within = part.items.indexOf(item);
      document.getElementById(item.id)!.remove();
      part.items.splice(within, 1);
      expected = nearest(part.items, within, itemControl) ?? nearest(parts.filter((p) => p !== part), at, partControl);
    } else {
      // Before the part is taken out, what was before it; the place is just after that.
      const previous = at > 0 ? parts[at - 1] : null;
      document.getElementById(part.id)!.remove();
      parts.splice(at, 1);
      // Parts put in anywhere in the same moment, at its place among them.
      if (kind === "part and more") putIn(group, parts, random, random.between(1, 2));
      const place = previous ? parts.indexOf(previous) + 1 : 0;
      expected = nearest(parts, place, partControl);
    }
    steps.push(`${kind} ${item.id}`);
    await settled();
    expect({ steps: steps.slice(-3), focus: document.activeElement?.id || document.activeElement?.tagName }).toEqual({ steps: steps.slice(-3), focus: expected ?? "H1" });
  }
});
