import { describe, expect, it } from "vitest";
import { folderName, hostOf } from "./knowledge";

describe("the names a knowledge row shows", () => {
  it.each([
    ["https://www.ada.example/about", "ada.example"],
    ["ada.example/talks?x=1", "ada.example"],
    ["WWW.Ada.Example", "ada.example"],
    ["http://talks.example:8080/ada", "talks.example"],
    ["https://wwwx.example", "wwwx.example"],
  ])("host of %j is %j", (url, host) => {
    expect(hostOf(url)).toBe(host);
  });

  it.each([
    ["/home/ada/Notes", "Notes"],
    ["/home/ada/Notes/", "Notes"],
    ["C:\\Users\\ada\\Talks\\", "Talks"],
    ["/", "/"],
  ])("folder %j is named %j", (path, name) => {
    expect(folderName(path)).toBe(name);
  });
});
