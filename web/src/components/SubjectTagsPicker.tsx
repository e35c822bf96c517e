import { useState } from "react";
import type { Subject } from "../ipc/generated";
import { useLoad } from "../ipc/hooks";
import { run } from "../ipc/toasts";
import { ChoicePicker } from "./ChoicePicker";
import { Icon } from "./icons";
import { companiesApi } from "../api/companies";
import { tagsApi } from "../api/tags";

const TAGGING = { lead: companiesApi.tagLead, company: companiesApi.tagCompany } as const;

/**
 * A lead's or a company's tags: the org's tags of that kind to choose from; a change shows at once,
 * is sent whole, and `saved` re-reads whoever holds the subject.
 */
export function SubjectTagsPicker({ subject, id, tagIds, saved, look = "row" }: { subject: Subject; id: string; tagIds: readonly string[]; saved?: () => unknown; look?: "row" | "chip" }) {
  const [tags] = useLoad(() => tagsApi.subjectTags(subject), ["subject-tags", subject], { topics: ["tags"] });
  const [pending, setPending] = useState<readonly string[] | null>(null);
  const chosen = pending ?? tagIds;
  const all = tags.state === "ready" ? tags.data : [];
  const names = chosen.map((tagId) => all.find((tag) => tag.id === tagId)?.name).filter((name): name is string => name !== undefined);

  const change = async (next: string[]) => {
    setPending(next);
    await run(() => TAGGING[subject](id, next));
    try {
      await saved?.();
    } finally {
      setPending(null);
    }
  };

  return (
    <ChoicePicker
      multiple
      look={look}
      label="Tags"
      placeholder="Tag…"
      value={chosen}
      onChange={(next) => void change(next)}
      choices={all.map((tag) => ({ value: tag.id, label: tag.name, icon: <span aria-hidden="true" className="size-1.5 rounded-full bg-accent" /> }))}
      trigger={
        <>
          <Icon name="tag" size={14} className="shrink-0 text-mute" />
          <bdi className={names.length === 0 ? "truncate text-mute" : "truncate"}>{names.length === 0 ? "Add tags" : names.join(", ")}</bdi>
        </>
      }
    />
  );
}
