// A file ref's video plays in the panel with the system's own controls.
import { fileAddress } from "../../lib/files";

export default function FileVideo({ assetId, label }: { assetId: string; label: string }) {
  return <video src={fileAddress(assetId)} controls preload="metadata" playsInline aria-label={label} className="w-full rounded-md bg-black" />;
}
