import { isDeepStrictEqual } from "node:util";
import { describe, expect, it } from "vitest";
import { seeded, type Random } from "../../tests/random";
import { Coalescer, joinPages, LoadCache, sameData } from "./hooks";

describe("fetch coalescing", () => {
  it("runs one fetch at a time and shares one further run among requests made meanwhile", async () => {
    let runs = 0;
    let release: () => void = () => {};
    const coalescer = new Coalescer(async () => {
      runs += 1;
      await new Promise<void>((resolve) => (release = resolve));
    });
    const first = coalescer.request();
    const second = coalescer.request();
    const third = coalescer.request();
    expect(second).toBe(third);
    expect(runs).toBe(1);
    release();
    await first;
    await Promise.resolve();
    await Promise.resolve();
    expect(runs).toBe(2);
    release();
    await second;
    expect(runs).toBe(2);
  });

  it("still makes the further run, and later ones, when the running fetch fails", async () => {
    let runs = 0;
    let fail: (error: Error) => void = () => {};
    const coalescer = new Coalescer(async () => {
      runs += 1;
      if (runs === 1) await new Promise<void>((_resolve, reject) => (fail = reject));
    });
    const first = coalescer.request();
    const meanwhile = coalescer.request();
    fail(new Error("broken"));
    await expect(first).rejects.toThrow("broken");
    await meanwhile;
    expect(runs).toBe(2);
    const during = coalescer.request();
    const after = coalescer.request();
    await Promise.all([during, after]);
    expect(runs).toBe(4);
  });
});

describe("load cache", () => {
  it("holds 30 keys and lets the oldest go; setting a key makes it newest", () => {
    const cache = new LoadCache<number>();
    for (let i = 0; i < 30; i++) cache.set(`k${i}`, i);
    cache.set("k0", 0);
    cache.set("k30", 30);
    expect(cache.has("k0")).toBe(true);
    expect(cache.has("k1")).toBe(false);
    expect(cache.keys()).toHaveLength(30);
  });
});

describe("joined pages", () => {
  it("lists each item once by id, the first occurrence winning, with the last next and the first total", () => {
    const joined = joinPages(
      [
        { items: [{ id: "a", v: 1 }, { id: "b", v: 1 }], next: "c2", total: 4 },
        { items: [{ id: "b", v: 2 }, { id: "c", v: 2 }], next: null, total: 99 },
      ],
      (item) => item.id,
    );
    expect(joined).toEqual({ state: "ready", items: [{ id: "a", v: 1 }, { id: "b", v: 1 }, { id: "c", v: 2 }], next: null, total: 4 });
  });
});

describe("the same data", () => {
  it.each([
    ["equal nested objects and arrays", { a: [1, { b: "x", c: null }], d: true }, { d: true, a: [1, { b: "x", c: null }] }, true],
    ["a value changed deep down", { a: [1, { b: "x" }] }, { a: [1, { b: "y" }] }, false],
    ["a key more", { a: 1 }, { a: 1, b: undefined }, false],
    ["an item more", [1, 2], [1, 2, 3], false],
    ["an array beside an object of its keys", [1], { 0: 1 }, false],
    ["equal dates", new Date(5), new Date(5), true],
    ["other dates", new Date(5), new Date(6), false],
    ["NaN beside NaN", NaN, NaN, true],
    ["0 beside an empty text", 0, "", false],
    ["two maps of the same entries (not read by content)", new Map([["a", 1]]), new Map([["a", 1]]), false],
  ])("%s", (_, a, b, same) => {
    expect(sameData(a, b)).toBe(same);
    expect(sameData(b, a)).toBe(same);
  });
});

// Answers as the back end gives them (objects, arrays, texts, numbers, flags, nulls, dates), and a copy
// of one with a change somewhere inside, or none.
function answer(random: Random, depth = 0): unknown {
  const leaf = () => random.pick<() => unknown>([() => random.pick(["", "a", "b", "ab"]), () => random.between(-2, 2), () => random.chance(0.5), () => null, () => new Date(random.below(3)), () => NaN])();
  if (depth > 3 || random.chance(0.35)) return leaf();
  if (random.chance(0.5)) return Array.from({ length: random.below(4) }, () => answer(random, depth + 1));
  return Object.fromEntries(Array.from({ length: random.below(4) }, () => [random.pick(["id", "name", "tags", "next", "x"]), answer(random, depth + 1)]));
}

function changed(random: Random, value: unknown): unknown {
  if (Array.isArray(value)) {
    const copy = value.map((item) => structuredClone(item));
    if (copy.length > 0 && random.chance(0.6)) {
      const at = random.below(copy.length);
      copy[at] = changed(random, copy[at]);
    } else if (random.chance(0.5)) copy.push(answer(random, 3));
    else copy.pop();
    return copy;
  }
  if (value !== null && typeof value === "object" && !(value instanceof Date)) {
    const copy: Record<string, unknown> = structuredClone(value as Record<string, unknown>);
    const keys = Object.keys(copy);
    if (keys.length > 0 && random.chance(0.6)) {
      const key = random.pick(keys);
      copy[key] = changed(random, copy[key]);
    } else if (keys.length > 0 && random.chance(0.5)) delete copy[random.pick(keys)];
    else copy[random.pick(["id", "more", "undefinedKey"])] = random.chance(0.3) ? undefined : answer(random, 3);
    return copy;
  }
  return random.chance(0.2) ? structuredClone(value) : answer(random, 3);
}

describe("the same data, across random answers", () => {
  it("agrees with a deep strict comparison, whichever way round, for answers and their changed copies", () => {
    for (let seed = 1; seed <= 400; seed++) {
      const random = seeded(seed);
      const a = answer(random);
      const b = random.chance(0.3) ? structuredClone(a) : changed(random, a);
      const expected = isDeepStrictEqual(a, b);
      expect(sameData(a, b), `seed ${seed}: ${String(JSON.stringify(a))} / ${String(JSON.stringify(b))}`).toBe(expected);
      expect(sameData(b, a), `seed ${seed}, the other way round`).toBe(expected);
    }
  });
});
