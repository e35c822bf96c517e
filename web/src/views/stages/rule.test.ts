import { describe, expect, it } from "vitest";
import { draftedRule, RULE_SETTINGS, settingHelp, typedOf } from "./rule";

const saved = { warm: { windowDays: 30, signals: 2, comments: 3 }, cold: { comments: 5, silenceDays: 45 }, inviteDays: 30 };

describe("the stage settings", () => {
  it("name their defaults, days with their unit", () => {
    expect(RULE_SETTINGS.map((s) => settingHelp(s).replace(s.help, ""))).toEqual([
      " Default: 30 days.",
      " Default: 2.",
      " Default: 3.",
      " Default: 5.",
      " Default: 45 days.",
      " Default: 30 days.",
    ]);
  });

  it.each([
    ["warmWindowDays", "365", true],
    ["warmWindowDays", "366", false],
    ["warmSignals", "20", true],
    ["warmSignals", "21", false],
    ["coldComments", "0", false],
    ["inviteDays", "2.5", false],
    ["inviteDays", "", false],
  ] as const)("%s at %j makes a draft: %s", (key, text, drafted) => {
    expect(draftedRule({ ...typedOf(saved), [key]: text }) !== null).toBe(drafted);
  });

  it("puts each typed value in its place in the rule", () => {
    const typed = { warmWindowDays: "31", warmSignals: "4", warmComments: "6", coldComments: "7", coldSilenceDays: "60", inviteDays: "14" };
    expect(draftedRule(typed)).toEqual({ warm: { windowDays: 31, signals: 4, comments: 6 }, cold: { comments: 7, silenceDays: 60 }, inviteDays: 14 });
  });
});
