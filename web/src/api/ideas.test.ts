import { describe, expect, it } from "vitest";
import { type IdeaComment, IdeaCommentsAnswer } from "../ipc/generated";

const comment = (id: string, replies: IdeaComment[] = []): IdeaComment => ({
  id,
  ideaId: "i1",
  parentId: null,
  body: "Numbers?",
  createdBy: "u1",
  createdAt: 1,
  updatedAt: 1,
  replies,
});

describe("the schema of a thread of comments", () => {
  it("reads replies at every depth, each as strictly as the opener", () => {
    const page = { comments: [comment("c1", [comment("c2", [comment("c3")])])], next: null };
    const read = IdeaCommentsAnswer.parse(page);
    expect(read.comments[0].replies[0].replies[0].id).toBe("c3");

    const stranger = { ...comment("c3"), surprise: true };
    const deep = { comments: [comment("c1", [comment("c2", [stranger as IdeaComment])])], next: null };
    expect(IdeaCommentsAnswer.safeParse(deep).success).toBe(false);
    const unlisted = { comments: [{ ...comment("c1"), replies: null }], next: null };
    expect(IdeaCommentsAnswer.safeParse(unlisted).success).toBe(false);
  });
});
