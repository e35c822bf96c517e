// The Content section's media library as the editors reach it: the org's assets of purpose `content`.
import { listen } from "../../ipc/bridge";
import type { Asset } from "../../ipc/generated";
import { report } from "../../ipc/toasts";
import { matches } from "../../ipc/topics";
import { fileAddress } from "../../lib/files";
import type { Embed, MediaLibrary } from "../../editor";
import { assetsApi } from "../../api/assets";

export function embedOf(asset: Asset): Embed {
  return { id: asset.id, kind: asset.kind, name: asset.name, mime: asset.mime, bytes: asset.bytes, alt: asset.alt, url: fileAddress(asset.id) };
}

export const contentLibrary: MediaLibrary = {
  find: async (id) => {
    const asset = await assetsApi.asset(id);
    return asset ? embedOf(asset) : null;
  },
  add: async (file) => embedOf(await assetsApi.addAssetBytes(file, "content")),
  pick: async (media) => (await assetsApi.pickAssets("content", media)).map(embedOf),
  browse: async (kind, search, from) => {
    const trimmed = search.trim();
    const page = await assetsApi.assets({ kind, purpose: null, shipped: null, tag: null, search: trimmed.length > 0 ? trimmed : null }, from);
    return { items: page.assets.map(embedOf), next: page.next };
  },
  onChange: (refetch) =>
    listen("monitor-changed", (payload) => {
      if (matches(payload, ["assets", "content-tags"])) refetch();
    }),
  report,
};
