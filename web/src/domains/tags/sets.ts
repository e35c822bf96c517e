import type { Subject } from "../../ipc/generated";
import { tagsApi } from "../../api/tags";
import type { TagLike } from "./rules";

// The org's three tag sets differ only in their texts and their commands; one block shows each.

export type TagSetKind = "activity" | Subject;

export type TagSet = {
  kind: TagSetKind;
  title: string;
  help: string;
  empty: string;
  namePlaceholder: string;
  descriptionPlaceholder: string;
  removeHint: string;
  list: () => Promise<TagLike[]>;
  add: (name: string, description: string) => Promise<unknown>;
  update: (id: string, name: string, description: string) => Promise<unknown>;
  remove: (id: string) => Promise<unknown>;
};

function emptyText(none: string, example: string, meaning: string): string {
  return `${none} Add one, e.g. “${example}”: ${meaning}`;
}

function subjectCommands(subject: Subject): Pick<TagSet, "list" | "add" | "update" | "remove"> {
  return {
    list: () => tagsApi.subjectTags(subject),
    add: (name, description) => tagsApi.addSubjectTag(subject, name, description),
    update: (id, name, description) => tagsApi.updateSubjectTag(subject, id, name, description),
    remove: (id) => tagsApi.removeSubjectTag(subject, id),
  };
}

export const TAG_SETS: Record<TagSetKind, TagSet> = {
  activity: {
    kind: "activity",
    title: "Tags",
    help: "Quorvel tags every new post and comment with each tag whose description fits it. Describe a tag as a test: what is in, and what is not.",
    empty: emptyText("No tags yet.", "Job post", "a lead's company hiring, or a job they share."),
    namePlaceholder: "Name, e.g. Job post",
    descriptionPlaceholder:
      "What a post or comment must be about to get it, e.g. A lead's company hiring, or a job they share; not a post about hiring in general.",
    removeHint: "Also takes it off every post and comment that has it.",
    list: () => tagsApi.tags(),
    add: (name, description) => tagsApi.addTag(name, description),
    update: (id, name, description) => tagsApi.updateTag(id, name, description),
    remove: (id) => tagsApi.removeTag(id),
  },
  lead: {
    kind: "lead",
    title: "Lead tags",
    help: "Tag your leads by who they are to you, on their profile or by asking the agent, which tags by each tag's description.",
    empty: emptyText("No lead tags yet.", "Decision maker", "signs off on what their team buys."),
    namePlaceholder: "Name, e.g. Decision maker",
    descriptionPlaceholder: "What a lead must be to get it, e.g. Signs off on what their team buys; not someone who only uses it.",
    removeHint: "Also takes it off every lead that has it.",
    ...subjectCommands("lead"),
  },
  company: {
    kind: "company",
    title: "Company tags",
    help: "Tag the companies you follow, on their page or by asking the agent, which tags by each tag's description.",
    empty: emptyText("No company tags yet.", "Hiring", "has open roles in engineering or product."),
    namePlaceholder: "Name, e.g. Hiring",
    descriptionPlaceholder: "What a company must be to get it, e.g. Has open roles in engineering or product; not a single internship.",
    removeHint: "Also takes it off every company that has it.",
    ...subjectCommands("company"),
  },
};
