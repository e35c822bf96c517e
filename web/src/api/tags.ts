import { call } from "../ipc/call";
import {
  AddSubjectTagAnswer,
  AddTagAnswer,
  RemoveSubjectTagAnswer,
  RemoveTagAnswer,
  SetPriorityTagsAnswer,
  type Subject,
  SubjectTagsAnswer,
  TagsAnswer,
  UpdateSubjectTagAnswer,
  UpdateTagAnswer,
} from "../ipc/generated";

// The org's activity tags with their priority ranks, and its lead and company tags. The `tags` topic
// tells the page to read them again; ranking or removing an activity tag also announces `leads`.
export const tagsApi = {
  tags: () => call(TagsAnswer, "tags"),
  addTag: (name: string, description: string) => call(AddTagAnswer, "add_tag", { name, description }),
  updateTag: (id: string, name: string, description: string) =>
    call(UpdateTagAnswer, "update_tag", { id, name, description }),
  removeTag: (id: string) => call(RemoveTagAnswer, "remove_tag", { id }),
  setPriorityTags: (ids: string[]) => call(SetPriorityTagsAnswer, "set_priority_tags", { ids }),
  subjectTags: (subject: Subject) => call(SubjectTagsAnswer, "subject_tags", { subject }),
  addSubjectTag: (subject: Subject, name: string, description: string) =>
    call(AddSubjectTagAnswer, "add_subject_tag", { subject, name, description }),
  updateSubjectTag: (subject: Subject, id: string, name: string, description: string) =>
    call(UpdateSubjectTagAnswer, "update_subject_tag", { subject, id, name, description }),
  removeSubjectTag: (subject: Subject, id: string) =>
    call(RemoveSubjectTagAnswer, "remove_subject_tag", { subject, id }),
};
