import { lazy, Suspense } from "react";

const VideoPlayer = lazy(() => import("../../../domains/assets/VideoPlayer"));

/** A video in a preview, filling its box; one not in the library yet is a dark box named after the file. */
export function PreviewVideo({ assetId, name }: { assetId: string | null; name: string }) {
  const box = (
    <span role="img" aria-label={name} className="flex size-full items-center justify-center bg-black text-white">
      <svg aria-hidden viewBox="0 0 16 16" className="size-8 fill-current">
        <path d="M5 3.5v9l7-4.5z" />
      </svg>
    </span>
  );
  if (!assetId) return box;
  return (
    <Suspense fallback={box}>
      <VideoPlayer assetId={assetId} label={name} look="filling" className="size-full" />
    </Suspense>
  );
}
