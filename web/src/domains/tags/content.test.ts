import { describe, expect, it } from "vitest";
import { creatable, listedTags, toggled } from "./content";

const tags = [
  { id: "t1", name: "Hiring" },
  { id: "t2", name: "AI tools" },
  { id: "t3", name: "Fundraising" },
];

describe("the tags listed for a typed text", () => {
  it.each([
    ["", ["t1", "t2", "t3"]],
    ["  ", ["t1", "t2", "t3"]],
    ["ai", ["t2", "t3"]],
    ["AI ", ["t2", "t3"]],
    ["rais", ["t3"]],
    ["tools", ["t2"]],
    ["zebra", []],
  ])("%j lists %j", (typed, ids) => {
    expect(listedTags(tags, typed).map((tag) => tag.id)).toEqual(ids);
  });
});

describe("the name offered to create", () => {
  it.each([
    ["", null],
    ["   ", null],
    ["hiring", null],
    ["  HIRING ", null],
    ["Hire", "Hire"],
    ["  New launch  ", "New launch"],
  ])("%j offers %j", (typed, name) => {
    expect(creatable(tags, typed)).toBe(name);
  });
});

describe("toggling a tag", () => {
  it.each([
    [[], "t1", ["t1"]],
    [["t2"], "t1", ["t2", "t1"]],
    [["t2", "t1", "t3"], "t1", ["t2", "t3"]],
  ])("%j with %s gives %j", (chosen, id, next) => {
    expect(toggled(chosen, id)).toEqual(next);
  });
});
