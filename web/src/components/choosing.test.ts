import { describe, expect, it } from "vitest";
import { choicesMatching, creatable } from "./choosing";

const CHOICES = [{ label: "Founders" }, { label: "Fintech" }, { label: "Design leads" }];

describe("choice picker rules", () => {
  it.each([
    ["", ["Founders", "Fintech", "Design leads"]],
    ["   ", ["Founders", "Fintech", "Design leads"]],
    ["f", ["Founders", "Fintech"]],
    ["FIN", ["Fintech"]],
    [" lead ", ["Design leads"]],
    ["zebra", []],
  ])("typing %j leaves %j", (text, labels) => {
    expect(choicesMatching(CHOICES, text).map((c) => c.label)).toEqual(labels);
  });

  it.each([
    ["", false],
    ["  ", false],
    ["founders", false],
    [" FINTECH ", false],
    ["Found", true],
    ["Investors", true],
  ])("%j may be created: %s", (text, yes) => expect(creatable(CHOICES, text)).toBe(yes));
});
