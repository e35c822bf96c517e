// Strategies as the back end answers them: the org's of a small payroll company, a member's own,
// drafts and versions, and the members they belong to.
import type { DraftMemberStrategy, DraftStrategy, Member, MemberStrategy, Pillar, Strategy, Version, VersionedMemberStrategy, VersionedStrategy } from "../src/ipc/generated";
import { emptyMemberStrategy, emptyStrategy } from "../src/views/strategy/empty";
import { member } from "./fixtures";


/** Ada (the signed-in sample user) is an admin; Ben and Cy are members. */
export const MEMBERS: Member[] = [member("u-ada", "Ada Lovelace", "admin"), member("u-ben", "Ben Ito"), member("u-cy", "Cy Mora")];

export const version = (number: number, savedBy = "u-ada", savedAt = Date.now() - 3_600_000): Version => ({ id: `v${number}`, number, savedBy, savedAt });

export const pillar = (id: string, name: string): Pillar => ({ id, name, about: null, audienceIds: [], goal: null, share: null, topics: [], formats: [] });

export function payroll(): Strategy {
  const strategy = emptyStrategy();
  strategy.positioning.oneLiner = "Payroll for small firms, done in minutes";
  strategy.positioning.category = "Payroll software";
  strategy.pillars = [pillar("p-law", "Payroll law"), pillar("p-team", "Our team")];
  strategy.style.avoid = ["synergy"];
  return strategy;
}

export const published = (strategy: Strategy = payroll(), at: Version | null = version(3)): VersionedStrategy => ({ strategy, version: at });

export const draftOf = (strategy: Strategy, basedOn: string | null): DraftStrategy => ({ strategy, basedOn, updatedBy: "u-ada", updatedAt: 1_792_000_000_000 });

export function bensOwn(): MemberStrategy {
  const strategy = emptyMemberStrategy();
  strategy.role = "Head of sales";
  strategy.expertise = ["pricing"];
  strategy.orgPillars = [{ id: "p-law", share: 60 }];
  return strategy;
}

export const memberPublished = (strategy: MemberStrategy = bensOwn(), at: Version | null = version(1, "u-ben")): VersionedMemberStrategy => ({ strategy, version: at });

export const memberDraft = (strategy: MemberStrategy, basedOn: string | null): DraftMemberStrategy => ({ strategy, basedOn, updatedBy: "u-ada", updatedAt: 1_792_000_000_000 });
