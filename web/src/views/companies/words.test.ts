import { describe, expect, it } from "vitest";
import type { Member } from "../../ipc/generated";
import { companyFilter, companyLine, companyName, emptyLine, linkedSentence, membersInOrder, notLinkedAlert, websiteLink } from "./words";

describe("a company's display name", () => {
  it.each([
    ["Acme", "https://www.linkedin.com/company/acme/", "Acme"],
    [null, "https://www.linkedin.com/company/acme-data/", "acme-data"],
    ["  ", "https://www.linkedin.com/company/caf%C3%A9-sol/about/?x=1", "about"],
    [null, "https://www.linkedin.com/company/caf%C3%A9-sol", "café-sol"],
    [null, "https://www.linkedin.com/company/100%zz", "100%zz"],
  ])("%s at %s is %s", (name, linkedinUrl, shown) => expect(companyName({ name, linkedinUrl })).toBe(shown));
});

describe("a company row's line", () => {
  it.each([
    [null, "Data tools", ["Software"], "Looking up…"],
    [1, "Data tools", ["Software"], "Data tools"],
    [1, null, ["Software", "Finance"], "Software, Finance"],
    [1, "", [], ""],
  ])("looked up %s, tagline %s, industries %j: %s", (lookedUpAt, tagline, industries, line) =>
    expect(companyLine({ lookedUpAt, tagline, industries })).toBe(line));
});

describe("the filter and the empty line", () => {
  it.each([
    ["", "anyone", { search: null, assignee: null }, null],
    ["ann", "anyone", { search: "ann", assignee: null }, "No companies match “ann”."],
    ["", "me", { search: null, assignee: "me" }, "No companies assigned to you."],
    ["ann", "me", { search: "ann", assignee: "me" }, "No companies match “ann”."],
    ["", "none", { search: null, assignee: "none" }, "No unassigned companies."],
    ["", "u7", { search: null, assignee: "u7" }, "No companies assigned to them."],
  ])("search %j and assignee %s", (search, assignee, filter, line) => {
    expect(companyFilter(search, assignee)).toEqual(filter);
    expect(emptyLine(search, assignee)).toBe(line);
  });
});

describe("the members in a picker", () => {
  const member = (userId: string, name: string): Member => ({ userId, name, email: `${userId}@x.test`, pictureAt: null, role: "member", createdAt: 0 });
  it("sorts by name and puts the member themself first", () => {
    const members = [member("u1", "Zoe"), member("u2", "Ann"), member("u3", "Moe")];
    expect(membersInOrder(members, "u3").map((m) => m.name)).toEqual(["Moe", "Ann", "Zoe"]);
    expect(membersInOrder(members, null).map((m) => m.name)).toEqual(["Ann", "Moe", "Zoe"]);
  });
});

describe("linking words", () => {
  it.each([
    [["example.com"], [], "Not linked, not a profile or on your blocklist: example.com"],
    [["a"], ["linkedin.com/in/blocked"], "Not linked, not a profile or on your blocklist: a, linkedin.com/in/blocked"],
    [[], [], null],
  ])("rejected %j and blocked %j", (rejected, blocked, alert) => expect(notLinkedAlert(rejected, blocked)).toBe(alert));
  it.each([[1, "Linked 1 lead."], [3, "Linked 3 leads."], [0, "Linked 0 leads."]])("%s", (n, text) => expect(linkedSentence(n)).toBe(text));
  it.each([["acme.com", "https://acme.com"], ["http://acme.com", "http://acme.com"], ["HTTPS://acme.com/", "HTTPS://acme.com/"]])("%s opens %s", (site, url) => expect(websiteLink(site)).toBe(url));
});
