import type { ReactNode } from "react";
import { Tooltip } from "../../../components/tooltips";
import type { Publication } from "../../../ipc/generated";
import { dateAndTime, relativeFuture, relativePast } from "../../../lib/format";
import { ContentTagPicker, useContentTags } from "../../../domains/tags/ContentTagPicker";
import { STATUS_NAMES } from "./rules";

const DOT: Record<string, string> = { Draft: "bg-mute", Scheduled: "bg-accent", "Going out": "bg-modified", Published: "bg-success", "Partly published": "bg-warning", Failed: "bg-error" };

export function StatusLine({ publication }: { publication: Publication | null }) {
  const name = STATUS_NAMES[publication?.status ?? "draft"];
  return (
    <Row label="Status">
      <span className="flex items-center gap-2">
        <span aria-hidden className={`size-2 rounded-full ${DOT[name]}`} />
        {name}
      </span>
    </Row>
  );
}

export function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-body-sm text-mute">{label}</span>
      <div className="text-ui text-ink">{children}</div>
    </div>
  );
}

export function When({ at, past = false }: { at: number; past?: boolean }) {
  return (
    <Tooltip label={dateAndTime(at)}>
      <time dateTime={new Date(at).toISOString()} title={dateAndTime(at)}>
        {past ? relativePast(at) : relativeFuture(at)}
      </time>
    </Tooltip>
  );
}

/** "Its properties" of a draft: status, when it goes out, channels and files, first comment, tags. */
export function Properties({ publication, tagIds, onTags, firstComment, children }: { publication: Publication | null; tagIds: string[]; onTags: (ids: string[]) => Promise<unknown>; firstComment: ReactNode; children: ReactNode }) {
  return (
    <>
      <StatusLine publication={publication} />
      {publication?.status === "scheduled" && publication.scheduledAt !== null && (
        <Row label="Goes out">
          <When at={publication.scheduledAt} />
        </Row>
      )}
      {children}
      <Row label="First comment">
        <div className="rounded-md p-2 ring-1 ring-hairline focus-within:ring-focus">{firstComment}</div>
      </Row>
      <Row label="Tags">
        <TagChoice chosen={tagIds} onChange={onTags} />
      </Row>
    </>
  );
}

function TagChoice({ chosen, onChange }: { chosen: string[]; onChange: (ids: string[]) => Promise<unknown> }) {
  const [tags] = useContentTags();
  const names = tags.state === "ready" ? tags.data.filter((t) => chosen.includes(t.id)).map((t) => t.name) : [];
  return (
    <div className="flex flex-wrap items-center gap-1">
      {names.map((name) => (
        <span key={name} className="rounded-full px-2 py-0.5 text-body-sm ring-1 ring-hairline">
          {name}
        </span>
      ))}
      <ContentTagPicker chosen={chosen} onChange={onChange} size="sm" text={chosen.length === 0 ? "Add tags" : "Change tags"} />
    </div>
  );
}
