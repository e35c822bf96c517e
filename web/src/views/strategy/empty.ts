import type { MemberStrategy, Strategy, Style, Voice } from "../../ipc/generated";

// Strategies with nothing in them: what a page edits before anything was loaded into it.

export function emptyVoice(): Voice {
  return { traits: [], tone: { serious: null, formal: null, respectful: null, matterOfFact: null }, situations: [] };
}

export function emptyStyle(): Style {
  return {
    languages: [],
    prefer: [],
    avoid: [],
    emoji: null,
    hashtags: null,
    ownHashtags: [],
    links: null,
    mentions: null,
    length: { comment: null, post: null },
    spelling: null,
    formatting: null,
  };
}

export function emptyStrategy(): Strategy {
  return {
    positioning: { oneLiner: null, category: null, alternatives: [], differentiators: [] },
    audiences: [],
    messaging: { valueProposition: null, messages: [] },
    pillars: [],
    voice: emptyVoice(),
    style: emptyStyle(),
    examples: [],
    goals: [],
    channels: [],
    designSystem: [],
  };
}

export function emptyMemberStrategy(): MemberStrategy {
  return { role: null, expertise: [], facts: [], goals: [], orgPillars: [], pillars: [], voice: emptyVoice(), style: emptyStyle(), examples: [], instructions: null };
}
