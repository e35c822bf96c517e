// Drafts, channels and library files as the back end answers them to the draft editor.
import type { Asset, Channel, Checked, Publication } from "../src/ipc/generated";
import { sampleAsset } from "./editor.fixtures";

export function channel(platformId: string, displayName: string, change: Partial<Channel> = {}): Channel {
  return {
    platform: "linkedin",
    platformId,
    displayName,
    username: null,
    profileImageUrl: null,
    profileUrl: null,
    connectionStatus: "connected",
    owner: null,
    ...change,
  };
}

export const northwind = channel("linkedin-north", "Northwind");
export const northwindX = channel("twitter-north", "Northwind on X", { platform: "twitter", username: "northwind" });
export const northwindSky = channel("bluesky-north", "Northwind on Bluesky", { platform: "bluesky", username: "northwind.sky" });

export function draft(id: string, change: Partial<Publication> = {}): Publication {
  return {
    id,
    status: "draft",
    content: "Hiring is a team sport.",
    channels: [northwind.platformId],
    scheduledAt: null,
    firstComment: null,
    media: [],
    posts: [],
    ideaId: null,
    refIds: [],
    tags: [],
    createdBy: "u-ada",
    ...change,
  };
}

export function libraryFile(id: string, name: string, change: Partial<Asset> = {}): Asset {
  return { ...sampleAsset(id, name), createdAt: 1_760_000_000_000, updatedAt: 1_760_000_000_000, ...change };
}

export const fits: Checked = { problems: [], room: [] };
