import { call } from "../ipc/call";
import {
  AnnotateAnswer,
  AnnotationsAnswer,
  EditAnnotationAnswer,
  EditAnnotationReplyAnswer,
  type NewAnnotation,
  RemoveAnnotationAnswer,
  RemoveAnnotationReplyAnswer,
  ReplyToAnnotationAnswer,
  ResolveAnnotationAnswer,
} from "../ipc/generated";

// The annotations of a pull request's lines, oldest first, with their threads of replies. Every
// write announces `annotations`; a removal answers false when the server had nothing to remove.
export const annotationsApi = {
  annotations: (repositoryId: string, number: number) => call(AnnotationsAnswer, "annotations", { repositoryId, number }),
  annotate: (repositoryId: string, number: number, annotation: NewAnnotation) =>
    call(AnnotateAnswer, "annotate", { repositoryId, number, annotation }),
  // A null body leaves the lines highlighted without a comment.
  editAnnotation: (id: string, body: string | null) => call(EditAnnotationAnswer, "edit_annotation", { id, body }),
  resolveAnnotation: (id: string, resolved: boolean) => call(ResolveAnnotationAnswer, "resolve_annotation", { id, resolved }),
  removeAnnotation: (id: string) => call(RemoveAnnotationAnswer, "remove_annotation", { id }),
  replyToAnnotation: (id: string, body: string) => call(ReplyToAnnotationAnswer, "reply_to_annotation", { id, body }),
  editAnnotationReply: (id: string, body: string) => call(EditAnnotationReplyAnswer, "edit_annotation_reply", { id, body }),
  removeAnnotationReply: (id: string) => call(RemoveAnnotationReplyAnswer, "remove_annotation_reply", { id }),
};
