import type { StageCount, StageRule } from "../../ipc/generated";

export type RuleSetting = "warmWindowDays" | "warmSignals" | "warmComments" | "coldComments" | "coldSilenceDays" | "inviteDays";

type SettingRow = {
  key: RuleSetting;
  label: string;
  help: string;
  days: boolean;
  max: number;
  byDefault: number;
  read: (rule: StageRule) => number;
};

/** The six numbers of the org's stage rule, in the order the page shows them. */
export const RULE_SETTINGS: readonly SettingRow[] = [
  { key: "warmWindowDays", label: "Window", help: "How far back their signals and your comments count.", days: true, max: 365, byDefault: 30, read: (r) => r.warm.windowDays },
  {
    key: "warmSignals",
    label: "Signals to be warm",
    help: "Signals (a reply, a reaction to your comment, a view of your profile), one of them a reply, that make a lead warm.",
    days: false,
    max: 20,
    byDefault: 2,
    read: (r) => r.warm.signals,
  },
  { key: "warmComments", label: "Comments before one signal", help: "Your comments after which a single signal makes a lead warm.", days: false, max: 20, byDefault: 3, read: (r) => r.warm.comments },
  { key: "coldComments", label: "Comments before cold", help: "Your comments with no signal back after which a lead can go cold.", days: false, max: 20, byDefault: 5, read: (r) => r.cold.comments },
  { key: "coldSilenceDays", label: "Silence before cold", help: "Days with no signal, after those comments, before a lead is cold.", days: true, max: 365, byDefault: 45, read: (r) => r.cold.silenceDays },
  { key: "inviteDays", label: "Invitation pending", help: "Days an invitation may stay pending before the lead is cold.", days: true, max: 365, byDefault: 30, read: (r) => r.inviteDays },
];

export type Typed = Record<RuleSetting, string>;

export function typedOf(rule: StageRule): Typed {
  return Object.fromEntries(RULE_SETTINGS.map((s) => [s.key, String(s.read(rule))])) as Typed;
}

export function settingHelp(setting: SettingRow): string {
  return `${setting.help} Default: ${setting.days ? `${setting.byDefault} days` : setting.byDefault}.`;
}

/** A typed value when it is a whole number within the setting's bounds, else null. */
export function validValue(setting: SettingRow, text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const n = Number.parseInt(trimmed, 10);
  return n >= 1 && n <= setting.max ? n : null;
}

/** The rule the typed values make when all six are valid, else null. */
export function draftedRule(typed: Typed): StageRule | null {
  const values = new Map<RuleSetting, number>();
  for (const setting of RULE_SETTINGS) {
    const n = validValue(setting, typed[setting.key]);
    if (n === null) return null;
    values.set(setting.key, n);
  }
  const v = (key: RuleSetting) => values.get(key)!;
  return {
    warm: { windowDays: v("warmWindowDays"), signals: v("warmSignals"), comments: v("warmComments") },
    cold: { comments: v("coldComments"), silenceDays: v("coldSilenceDays") },
    inviteDays: v("inviteDays"),
  };
}

export function sameRule(a: StageRule, b: StageRule): boolean {
  return RULE_SETTINGS.every((s) => s.read(a) === s.read(b));
}

export function sameTyped(a: Typed, b: Typed): boolean {
  return RULE_SETTINGS.every((s) => a[s.key] === b[s.key]);
}

/** The stages a drafted rule would change, in the order the preview gave them. */
export function changedCounts(counts: readonly StageCount[]): StageCount[] {
  return counts.filter((c) => c.saved !== c.proposed);
}
