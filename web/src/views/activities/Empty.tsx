export function Empty({ title, line }: { title: string; line: string | null }) {
  return (
    <div className="flex flex-col items-center gap-1 px-6 py-16 text-center">
      <p className="text-body-md font-medium text-ink">{title}</p>
      {line && <p className="max-w-md text-ui text-mute">{line}</p>}
    </div>
  );
}
