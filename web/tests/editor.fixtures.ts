// Records of the media library as the editor tests' back end answers them.
import type { Asset } from "../src/ipc/generated";

export function sampleAsset(id: string, name: string, kind: Asset["kind"] = "image"): Asset {
  return {
    id,
    kind,
    name,
    mime: kind === "image" ? "image/png" : kind === "video" ? "video/mp4" : "application/pdf",
    bytes: 2048,
    purpose: "content",
    shippedAt: null,
    note: null,
    alt: null,
    source: "upload",
    sourceUrl: null,
    tags: [],
    inUse: null,
    createdBy: "u-ada",
    createdAt: 1_700_000_000_000,
    updatedAt: 1_700_000_000_000,
  };
}
