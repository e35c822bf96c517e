import { describe, expect, it } from "vitest";
import { fileManagerName, platformOf } from "../../lib/platform";
import { customSize, lastPart } from "./app";

describe("the custom text size", () => {
  it.each([
    ["12", 12],
    ["24", 24],
    [" 20 ", 20],
    ["11", null],
    ["25", null],
    ["30", null],
    ["15.5", null],
    ["1e1", null],
    ["", null],
    ["-14", null],
  ])("reads %j as %j", (typed, px) => {
    expect(customSize(typed)).toBe(px);
  });
});

describe("the saved file's name", () => {
  it.each([
    ["/home/ada/quorvel.log", "quorvel.log"],
    ["C:\\Users\\ada\\quorvel.log", "quorvel.log"],
    ["C:\\Users/ada\\mixed/quorvel.log", "quorvel.log"],
    ["quorvel.log", "quorvel.log"],
  ])("of %j is %j", (path, name) => {
    expect(lastPart(path)).toBe(name);
  });
});

describe("the desktop the window runs on", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "windows", "File Explorer"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15", "mac", "Finder"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux", "the file manager"],
  ] as const)("reads %j", (agent, platform, manager) => {
    expect(platformOf(agent)).toBe(platform);
    expect(fileManagerName(platformOf(agent))).toBe(manager);
  });
});
