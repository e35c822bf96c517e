// The publishing service's keys and accounts as the back end answers them.
import type { Owner, Platform, ZezarirAccount, ZezarirKey } from "../src/ipc/generated";

export function zezarirAccount(id: string, name: string, change: Partial<ZezarirAccount> = {}): ZezarirAccount {
  const platform: Platform = change.platform ?? "linkedin";
  return {
    id,
    platformId: `${platform}-${id}`,
    platform,
    name,
    username: null,
    pictureUrl: null,
    profileUrl: null,
    connectionStatus: "connected",
    owner: null as Owner | null,
    keyIds: ["k-agency"],
    seenAt: 1_760_000_000_000,
    createdAt: 1_760_000_000_000,
    updatedAt: 1_760_000_000_000,
    ...change,
  };
}

export function zezarirKey(id: string, name: string, change: Partial<ZezarirKey> = {}): ZezarirKey {
  return {
    id,
    name,
    hint: "…a1b2",
    publishes: false,
    status: "working",
    syncedAt: 1_760_000_000_000,
    createdBy: "u-ada",
    createdAt: 1_760_000_000_000,
    updatedAt: 1_760_000_000_000,
    ...change,
  };
}
