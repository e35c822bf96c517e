import { describe, expect, it } from "vitest";
import type { Issue } from "../../ipc/generated";
import { dayWords, defaultStatus, dueChoices, dueOptions, groupByStatus, issueEvents, membersInOrder, overdue, pageFilter, withChange } from "./rules";

// 2026-03-02 is a Monday.
const on = (day: number, hour = 10) => new Date(2026, 2, day, hour);

describe("the due-date choices", () => {
  it.each([
    { weekday: "Monday", now: on(2), today: "2026-03-02", friday: "2026-03-06", monday: "2026-03-09" },
    { weekday: "Tuesday", now: on(3), today: "2026-03-03", friday: "2026-03-06", monday: "2026-03-09" },
    { weekday: "Wednesday", now: on(4), today: "2026-03-04", friday: "2026-03-06", monday: "2026-03-09" },
    { weekday: "Thursday", now: on(5), today: "2026-03-05", friday: "2026-03-06", monday: "2026-03-09" },
    { weekday: "Friday", now: on(6), today: "2026-03-06", friday: "2026-03-06", monday: "2026-03-09" },
    { weekday: "Saturday", now: on(7), today: "2026-03-07", friday: "2026-03-13", monday: "2026-03-09" },
    { weekday: "Sunday", now: on(8, 23), today: "2026-03-08", friday: "2026-03-13", monday: "2026-03-09" },
  ])("on a $weekday", ({ now, today, friday, monday }) => {
    const days = Object.fromEntries(dueChoices(now).map((c) => [c.label, c.day]));
    expect(days["Today"]).toBe(today);
    expect(days["End of week"]).toBe(friday);
    expect(days["Next week"]).toBe(monday);
  });

  it("counts tomorrow and two weeks by the calendar across a month's end", () => {
    const days = Object.fromEntries(dueChoices(new Date(2026, 1, 28, 23, 30)).map((c) => [c.label, c.day]));
    expect(days).toEqual({ Today: "2026-02-28", Tomorrow: "2026-03-01", "End of week": "2026-03-06", "Next week": "2026-03-02", "In two weeks": "2026-03-14" });
  });

  it("adds the current day when it is none of the quick ones, once", () => {
    const text = (day: string) => `<${day}>`;
    expect(dueOptions(on(4), "2026-04-01", text).map((o) => o.label).at(-1)).toBe("<2026-04-01>");
    expect(dueOptions(on(4), "2026-03-05", text)).toHaveLength(5);
    expect(dueOptions(on(4), null, text)[2].label).toBe("End of week · <2026-03-06>");
  });
});

describe("days as chips read them", () => {
  it.each([
    { day: "2026-03-04", text: "Today" },
    { day: "2026-03-05", text: "Tomorrow" },
    { day: "2026-03-03", text: "Yesterday" },
    { day: "2026-03-20", text: "Mar 20" },
    { day: "2027-01-02", text: "Jan 2, 2027" },
  ])("$day reads $text", ({ day, text }) => {
    expect(dayWords(day, on(4))).toBe(text);
  });

  it("is late only before today", () => {
    expect([overdue("2026-03-03", on(4, 0)), overdue("2026-03-04", on(4, 23)), overdue(null, on(4))]).toEqual([true, false, false]);
  });
});

describe("a new issue's status", () => {
  it.each([
    { at: { page: "mine" as const }, status: "todo" },
    { at: { page: "active" as const }, status: "todo" },
    { at: { page: "backlog" as const }, status: "backlog" },
    { at: { page: "all" as const }, status: "backlog" },
    { at: { page: "all" as const, parent: true }, status: "todo" },
    { at: { page: "backlog" as const, asked: "done" as const }, status: "done" },
    { at: {}, status: "todo" },
  ])("$at gives $status", ({ at, status }) => {
    expect(defaultStatus(at)).toBe(status);
  });
});

const base = { id: "i", number: 1, title: "t", description: null, priority: "none", assigneeId: null, dueOn: null, labels: [], parent: null, project: null, ideas: [], subIssues: { done: 0, total: 0 }, createdBy: "u", startedAt: null, completedAt: null, createdAt: 1, updatedAt: 1 } as const;
const withStatus = (id: string, status: Issue["status"]): Issue => ({ ...base, labels: [], ideas: [], id, status });

describe("the list", () => {
  it("groups by status in the fixed order, leaving out empty groups and keeping the order within", () => {
    const groups = groupByStatus([withStatus("a", "done"), withStatus("b", "backlog"), withStatus("c", "done"), withStatus("d", "in-review")]);
    expect(groups.map((g) => [g.status, g.issues.map((i) => i.id)])).toEqual([["backlog", ["b"]], ["in-review", ["d"]], ["done", ["a", "c"]]]);
  });

  it("asks My issues for the open ones assigned to the member", () => {
    expect(pageFilter("mine")).toMatchObject({ statuses: ["backlog", "todo", "in-progress", "in-review"], assignee: "me" });
  });

  it("lays a row's pending labels over the issue by id, dropping ids it does not know", () => {
    const labels = [{ id: "l1", name: "Bug", createdAt: 1 }, { id: "l2", name: "Site", createdAt: 1 }];
    expect(withChange(withStatus("a", "todo"), { labelIds: ["l2", "gone", "l1"] }, labels).labels.map((l) => l.name)).toEqual(["Site", "Bug"]);
  });

  it("lists the signed-in member first, then the others by name", () => {
    const members = [{ userId: "c", name: "Cleo" }, { userId: "a", name: "Ada" }, { userId: "z", name: "Zoe" }];
    expect(membersInOrder(members, "z").map((m) => m.name)).toEqual(["Zoe", "Ada", "Cleo"]);
    expect(membersInOrder(members, null).map((m) => m.name)).toEqual(["Ada", "Cleo", "Zoe"]);
  });
});

describe("an issue's events", () => {
  it.each([
    { status: "backlog" as const, startedAt: null, completedAt: null, kinds: ["created"] },
    { status: "in-progress" as const, startedAt: 5, completedAt: null, kinds: ["created", "started"] },
    { status: "done" as const, startedAt: 5, completedAt: 9, kinds: ["created", "started", "completed"] },
    { status: "canceled" as const, startedAt: null, completedAt: 9, kinds: ["created", "canceled"] },
  ])("$status", ({ status, startedAt, completedAt, kinds }) => {
    expect(issueEvents({ status, startedAt, completedAt, createdAt: 1, createdBy: "u" }).map((e) => e.kind)).toEqual(kinds);
  });
});
