// @vitest-environment happy-dom
import { act, useState } from "react";
import type { Root } from "react-dom/client";
import { beforeEach, describe, expect, it } from "vitest";
import { useOptimisticRows, type OptimisticRows } from "../../components/rows";
import { currentToasts } from "../../ipc/toasts";
import { deferred, settle, useTestRoot, type Deferred } from "../../lib/testing";
import { NumberForm, readScaled, readWhole } from "../../components/NumberForm";
import { SecretEditor } from "../../components/SecretEditor";

const { root: rootOf, host: hostOf } = useTestRoot();
let root: Root;
let host: HTMLElement;
beforeEach(() => {
  root = rootOf();
  host = hostOf();
});

const button = (name: string) => [...host.querySelectorAll("button")].find((b) => b.textContent === name);
function type(input: HTMLInputElement, text: string) {
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const submit = (form: HTMLFormElement) => act(() => form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));

describe("reading a typed number", () => {
  it.each([
    ["12", 0, 12],
    [" 7 ", 0, 7],
    ["1.5", 0, null],
    ["", 0, null],
    ["0x1f", 0, null],
    ["0.5", 2, 50],
    ["1.15", 2, 115],
    ["19.99", 2, 1999],
    ["-1", 2, null],
    ["abc", 2, null],
    ["", 2, null],
  ])("%j with %i decimals reads %j", (text, decimals, read) => {
    expect(readScaled(text, decimals)).toBe(read);
  });

  it("reads whole numbers in base 10 only", () => {
    expect(readWhole("010")).toBe(10);
    expect(readWhole("1e3")).toBeNull();
  });
});

describe("the number form", () => {
  function mount(saved: number, decimals = 0) {
    const saves: number[] = [];
    let setSaved: (n: number) => void = () => {};
    function Probe() {
      const [value, set] = useState(saved);
      setSaved = set;
      return <NumberForm label="Posts per lead" value={value} min={1} max={30} decimals={decimals} save={(n) => saves.push(n)} />;
    }
    act(() => root.render(<Probe />));
    return { saves, input: host.querySelector("input")!, form: host.querySelector("form")!, setSaved: (n: number) => act(() => setSaved(n)) };
  }

  it("enables Save only for a number that differs from the saved one, and sends it", () => {
    const { saves, input, form } = mount(5);
    expect(input.value).toBe("5");
    expect(button("Save")!.disabled).toBe(true);
    type(input, "5.5");
    expect(button("Save")!.disabled).toBe(true);
    type(input, "8");
    expect(button("Save")!.disabled).toBe(false);
    submit(form);
    expect(saves).toEqual([8]);
  });

  it("shows a dollar amount with two decimals and saves cents", () => {
    const { saves, input, form } = mount(100, 2);
    expect(input.value).toBe("1.00");
    type(input, "1");
    expect(button("Save")!.disabled).toBe(true);
    type(input, "0.5");
    submit(form);
    expect(saves).toEqual([50]);
  });

  it("starts anew when the saved value changes", () => {
    const { input, setSaved } = mount(5);
    type(input, "9");
    setSaved(12);
    expect(input.value).toBe("12");
  });
});

describe("the secret editor", () => {
  function mount(hint: string | null, save: (s: string) => Promise<unknown>) {
    const changed: number[] = [];
    act(() => root.render(<SecretEditor label="Apify API token" hint={hint} placeholder="apify_api_…" save={save} changed={() => void changed.push(1)} />));
    return changed;
  }
  const field = () => host.querySelector<HTMLInputElement>('input[aria-label="Apify API token"]');

  it("shows only the hint of a saved secret until Edit, and Cancel closes the form", () => {
    mount("…x9Zq", async () => null);
    expect(host.textContent).toContain("…x9Zq");
    expect(field()).toBeNull();
    act(() => button("Edit")!.click());
    expect(field()!.value).toBe("");
    expect(button("Save")!.disabled).toBe(true);
    act(() => button("Cancel")!.click());
    expect(field()).toBeNull();
  });

  it("sends the text as typed and closes on success", async () => {
    const sent: string[] = [];
    const changed = mount("…x9Zq", async (s) => sent.push(s));
    act(() => button("Edit")!.click());
    type(field()!, " apify_api_new ");
    submit(host.querySelector("form")!);
    await settle();
    expect(sent).toEqual([" apify_api_new "]);
    expect(field()).toBeNull();
    expect(changed).toEqual([1]);
  });

  it("keeps the form and the typed text on a refusal, with the sentence in a toast", async () => {
    const changed = mount(null, async () => Promise.reject(new Error("The token has spaces in it.")));
    expect(button("Cancel")).toBeUndefined();
    type(field()!, "a b");
    submit(host.querySelector("form")!);
    await settle();
    expect(field()!.value).toBe("a b");
    expect(changed).toEqual([]);
    expect(currentToasts().map((t) => t.message)).toContain("The token has spaces in it.");
  });
});

describe("optimistic rows", () => {
  type Row = { id: string; name: string };
  function mount(initial: Row[]) {
    const seen: { rows: OptimisticRows<Row> } = {} as { rows: OptimisticRows<Row> };
    const reloads: Deferred<void>[] = [];
    let setLoaded: (rows: Row[]) => void = () => {};
    function Probe() {
      const [loaded, set] = useState(initial);
      setLoaded = set;
      seen.rows = useOptimisticRows(loaded, (r) => r.id, () => {
        const d = deferred<void>();
        reloads.push(d);
        return d.promise;
      });
      return null;
    }
    act(() => root.render(<Probe />));
    return { seen, reloads, load: (rows: Row[]) => act(() => setLoaded(rows)) };
  }
  const names = (rows: readonly Row[]) => rows.map((r) => r.name);

  it("hides a row at once and brings it back when the refusal's reload still has it", async () => {
    const { seen, reloads } = mount([{ id: "a", name: "Ann" }, { id: "b", name: "Bo" }]);
    const action = deferred<void>();
    let hiding: Promise<boolean> = Promise.resolve(true);
    act(() => void (hiding = seen.rows.hide("a", () => action.promise)));
    expect(names(seen.rows.rows)).toEqual(["Bo"]);
    action.reject(new Error("Only an admin can remove a member."));
    await settle();
    expect(names(seen.rows.rows)).toEqual(["Bo"]);
    reloads[0].resolve();
    await settle();
    expect(await hiding).toBe(false);
    expect(names(seen.rows.rows)).toEqual(["Ann", "Bo"]);
  });

  it("marks an added row until the reload brings the confirmed one", async () => {
    const { seen, reloads, load } = mount([{ id: "a", name: "Ann" }]);
    act(() => void seen.rows.add({ id: "new:1", name: "Cy" }, async () => null));
    expect(names(seen.rows.rows)).toEqual(["Ann", "Cy"]);
    expect(seen.rows.isAdded("new:1")).toBe(true);
    await settle();
    load([{ id: "a", name: "Ann" }, { id: "c", name: "Cy" }]);
    reloads[0].resolve();
    await settle();
    expect(seen.rows.rows).toEqual([{ id: "a", name: "Ann" }, { id: "c", name: "Cy" }]);
    expect(seen.rows.isAdded("new:1")).toBe(false);
  });

  it("keeps a later change shown while an earlier one settles", async () => {
    const { seen, reloads } = mount([{ id: "a", name: "Ann" }, { id: "b", name: "Bo" }]);
    act(() => void seen.rows.update("a", (r) => ({ ...r, name: "Anna" }), async () => null));
    act(() => void seen.rows.hide("b", async () => null));
    await settle();
    reloads[0].resolve();
    await settle();
    expect(names(seen.rows.rows)).toEqual(["Ann"]);
    reloads[1].resolve();
    await settle();
    expect(names(seen.rows.rows)).toEqual(["Ann", "Bo"]);
  });
});
