// Records of the Org, Collection and LinkedIn health settings, typed by the generated schemas.
import type { Invitation, Made, Member, MemberVisits, StagePreview, StageRule } from "../src/ipc/generated";
import { sampleUser } from "./fixtures";

const JOINED = Date.UTC(2026, 0, 5, 9, 30);

export function orgMembers(): Member[] {
  const me = sampleUser();
  return [
    { userId: me.id, email: me.email, name: me.name, pictureAt: null, role: "admin", createdAt: JOINED },
    { userId: "u-grace", email: "grace@example.com", name: "Grace Hopper", pictureAt: null, role: "member", createdAt: JOINED },
  ];
}

export function savedRule(): StageRule {
  return { warm: { windowDays: 30, signals: 2, comments: 3 }, cold: { comments: 5, silenceDays: 45 }, inviteDays: 30 };
}

export function preview(warmProposed: number): StagePreview {
  return {
    counts: [
      { stage: "new", saved: 40, proposed: 40 },
      { stage: "warm", saved: 12, proposed: warmProposed },
      { stage: "cold", saved: 8, proposed: 8 - (warmProposed - 12) },
    ],
  };
}

export function openInvitation(): Invitation {
  return { id: "inv-1", email: "linus@example.com", role: "member", createdBy: "Ada Lovelace", createdAt: JOINED, expiresAt: Date.now() + 3 * 86_400_000 };
}

export function madeInvitation(): Made {
  return { id: "inv-2", code: "QV-7731-KQ", email: "ken@example.com", role: "admin", expiresAt: Date.UTC(2026, 0, 12, 9, 30) };
}

const period = (quorvel: number, own: number) => ({ quorvel, own });

/** Visits with a day limit and no month limit; the plan is not set. */
export function memberVisits(): MemberVisits {
  return {
    plan: null,
    profiles: { day: period(30, 12), week: period(180, 40), month: period(600, 300) },
    limits: { day: 80, week: 400, month: null },
    levels: { day: "calm", week: "near", month: "calm", worst: "near" },
    byKind: [],
    days: Array.from({ length: 30 }, (_, i) => ({ date: `2026-03-${String(i + 1).padStart(2, "0")}`, quorvel: i, own: 1 })),
    engagements: { day: { comments: 0, reactions: 0 }, week: { comments: 0, reactions: 0 }, month: { comments: 0, reactions: 0 } },
  };
}
