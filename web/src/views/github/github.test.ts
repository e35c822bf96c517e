import { describe, expect, it } from "vitest";
import { layerLimit, moved, repositoryOf } from "./github";

describe("a typed repository", () => {
  it.each([
    ["acme/app", { owner: "acme", name: "app" }],
    ["https://github.com/acme/app", { owner: "acme", name: "app" }],
    ["https://github.com/acme/app/", { owner: "acme", name: "app" }],
    ["  acme//app ", { owner: "acme", name: "app" }],
    ["app", { owner: "", name: "app" }],
  ])("%j is %j", (typed, named) => {
    expect(repositoryOf(typed)).toEqual(named);
  });
});

describe("the layer limits", () => {
  it.each([
    [11, "x".repeat(300), null],
    [12, "short", "A repository has at most 12 layers."],
    [3, "x".repeat(301), "A description is at most 300 characters."],
    [3, ` ${"x".repeat(300)} `, null],
  ])("%i layers and a description of its length", (count, description, sentence) => {
    expect(layerLimit(count, description)).toBe(sentence);
  });

  it("moves one layer to another place, the others keeping their order", () => {
    expect(moved(["a", "b", "c", "d"], 0, 2)).toEqual(["b", "c", "a", "d"]);
    expect(moved(["a", "b", "c", "d"], 3, 1)).toEqual(["a", "d", "b", "c"]);
  });
});
