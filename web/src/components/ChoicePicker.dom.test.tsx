// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ChoicePicker } from "./ChoicePicker";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
let events: string[];

const CHOICES = [
  { value: "a", label: "Ada" },
  { value: "b", label: "Bea" },
  { value: "c", label: "Cal" },
];

function single(value: string | null, create = false) {
  act(() =>
    root.render(
      <ChoicePicker label="Owner" placeholder="Give to…" value={value} choices={CHOICES} trigger="Pick" onChange={(v) => events.push(`chose ${v}`)} onCreate={create ? (t) => events.push(`create ${t}`) : undefined} />,
    ),
  );
}

function multiple(value: string[]) {
  act(() =>
    root.render(
      <ChoicePicker multiple label="Tags" placeholder="Tag…" value={value} choices={CHOICES} trigger="Pick" onChange={(v) => events.push(`set ${v.join(",")}`)} onSearch={(t) => events.push(`search ${JSON.stringify(t)}`)} />,
    ),
  );
}

const trigger = () => host.querySelector<HTMLButtonElement>("button[aria-haspopup]")!;
const field = () => host.querySelector<HTMLInputElement>("input[type=search]");
const items = () => [...host.querySelectorAll<HTMLButtonElement>('[role^="menuitem"]')];
const labels = () => items().map((item) => item.textContent);
const click = (el: HTMLElement) => act(() => el.click());

function typeText(text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(field()!, text);
    field()!.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const press = (key: string) => act(() => void field()!.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true })));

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

describe("the choice picker", () => {
  it("labels its search field with the placeholder and ticks the chosen", () => {
    multiple(["b"]);
    click(trigger());
    expect(field()!.getAttribute("aria-label")).toBe("Tag…");
    expect(items().map((item) => item.getAttribute("aria-checked"))).toEqual(["false", "true", "false"]);
  });

  it.each([
    ["words: by them, then its label", <span>Ada</span>, "Owner", "Ada, Owner"],
    ["a mark alone: by what the mark stands for", <span role="img" aria-label="High" />, "Priority", "High, Priority"],
    ["a face alone: by the person", <img alt="Bea Blue" src="data:," />, "Assignee", "Bea Blue, Assignee"],
    ["a face its label names already: by the label", <span role="img" aria-label="Cal" />, "Owned by Cal: give to…", "Owned by Cal: give to…"],
    ["a mark with no name: by its label", <svg aria-hidden="true" />, "Status", "Status"],
  ])("a trigger showing %s", (_, shown, label, name) => {
    act(() => root.render(<ChoicePicker look="bare" label={label} placeholder="Give to…" value={null} choices={CHOICES} trigger={shown} onChange={() => {}} />));
    expect(trigger().getAttribute("aria-label")).toBe(name);
  });

  it.each([
    ["the chosen one again: nothing", "b", 1, []],
    ["another one: reported", "b", 2, ["chose c"]],
    ["one with none chosen: reported", null, 0, ["chose a"]],
  ])("a single picker choosing %s", (_, value, at, expected) => {
    single(value);
    click(trigger());
    click(items()[at]);
    expect(events).toEqual(expected);
    expect(field()).toBeNull();
  });

  it("a multiple picker reports the new set and stays open", () => {
    multiple(["a", "b"]);
    click(trigger());
    click(items()[0]);
    click(items()[2]);
    expect(events).toEqual(["set b", "set a,b,c"]);
    expect(field()).not.toBeNull();
  });

  it("narrows by label, says when nothing matches, and clears the text on closing", () => {
    multiple([]);
    click(trigger());
    typeText("E");
    expect(labels()).toEqual(["Bea"]);
    typeText("zz");
    expect(items()).toHaveLength(0);
    expect(host.textContent).toContain("Nothing matches.");
    click(trigger());
    click(trigger());
    expect(field()!.value).toBe("");
    expect(labels()).toHaveLength(3);
    expect(events).toEqual(['search "E"', 'search "zz"', 'search ""']);
  });

  it.each([
    ["a new text", "Dan", true],
    ["a label in other case", "ada", false],
    ["a blank text", "   ", false],
  ])("offers Create for %s only when new", (_, text, offered) => {
    single(null, true);
    click(trigger());
    typeText(text);
    expect(labels().some((label) => label?.startsWith("Create"))).toBe(offered);
    press("Enter");
    expect(events).toEqual(offered ? [`create ${text}`] : text === "ada" ? ["chose a"] : []);
  });

  it("shows the create line's text in quotes", () => {
    single(null, true);
    click(trigger());
    typeText(" Dan ");
    expect(labels()).toEqual(["Create “Dan”"]);
  });
});
