import { memo } from "react";
import type { Aim, Example, Fact, MemberStrategy, Pick, Pillar, Style, Voice } from "../../ipc/generated";
import type { Change } from "./drafting";
import { ItemList, ManyChoice, NumberItem, TextItem, WordList } from "./fields";
import { AIMS, described, ExampleList, PillarList, Section, StyleParts, VoiceParts } from "./parts";

// A member's own strategy, section by section, over the org's pillars; each section is drawn again
// only when its part of the strategy changed.

const REMOVED = "A pillar the org removed";

type Edit = Change<MemberStrategy>;

export function MemberSections({ value, change, orgPillars }: { value: MemberStrategy; change: Edit; orgPillars: readonly Pillar[] }) {
  return (
    <>
      <AboutSection role={value.role} expertise={value.expertise} goals={value.goals} facts={value.facts} change={change} />
      <PostedSection picks={value.orgPillars} pillars={value.pillars} orgPillars={orgPillars} change={change} />
      <VoiceSection voice={value.voice} change={change} />
      <StyleSection style={value.style} change={change} />
      <ExamplesSection examples={value.examples} pillars={value.pillars} orgPillars={orgPillars} change={change} />
      <AnythingSection instructions={value.instructions} change={change} />
    </>
  );
}

const AboutSection = memo(function AboutSection({ role, expertise, goals, facts, change }: { role: string | null; expertise: string[]; goals: Aim[]; facts: Fact[]; change: Edit }) {
  return (
    <Section title="About you" help="Who you are, and what a writer may say of you.">
      <TextItem label="Role" placeholder="Your role" value={role} onChange={(next) => change("role", role, next)} />
      <WordList label="What you know best" placeholder="Add an area…" words={expertise} onChange={(next) => change("expertise", expertise, next)} />
      <ManyChoice label="Why you post" options={AIMS} value={goals} onChange={(next) => change("goals", goals, next)} />
      <ItemList
        label="Facts about you"
        items={facts}
        max={20}
        add="Add a fact"
        make={() => ({ text: "", source: null })}
        describe={(f, at) => described("the fact", f.text, at)}
        onChange={(next) => change("facts", facts, next)}
      >
        {(fact, set) => (
          <>
            <TextItem label="The fact" lines value={fact.text} required onChange={(text) => set({ ...fact, text: text ?? "" })} />
            <TextItem label="Where it comes from" value={fact.source} onChange={(source) => set({ ...fact, source })} />
          </>
        )}
      </ItemList>
    </Section>
  );
});

const PostedSection = memo(function PostedSection({ picks, pillars, orgPillars, change }: { picks: Pick[]; pillars: Pillar[]; orgPillars: readonly Pillar[]; change: Edit }) {
  const nameOf = (id: string) => orgPillars.find((p) => p.id === id)?.name ?? REMOVED;
  // A chosen pillar the org removed stays offered, so that it can be taken off.
  const offered = [...orgPillars.map((p) => ({ value: p.id, label: p.name })), ...picks.filter((pick) => !orgPillars.some((p) => p.id === pick.id)).map((pick) => ({ value: pick.id, label: REMOVED }))];
  const choose = (ids: string[]) => change("orgPillars", picks, ids.map((id) => picks.find((pick) => pick.id === id) ?? { id, share: null }));
  return (
    <Section title="What you post about" help="The org's pillars you speak to, and your own; with none, your posts are on the org's. Shares add up to 100% once all are given.">
      <ManyChoice label="The org's" options={offered} value={picks.map((pick) => pick.id)} onChange={choose} />
      {picks.map((pick, at) => (
        <NumberItem
          key={pick.id}
          label={`Your share of posts on ${nameOf(pick.id)}`}
          unit="% of posts"
          min={0}
          max={100}
          value={pick.share}
          onChange={(share) => change("orgPillars", picks, picks.map((old, i) => (i === at ? { ...old, share } : old)))}
        />
      ))}
      <div role="group" aria-label="Your own" className="flex flex-col gap-2">
        <PillarList pillars={pillars} max={3} audiences={null} onChange={(next) => change("pillars", pillars, next)} />
      </div>
    </Section>
  );
});

const VoiceSection = memo(function VoiceSection({ voice, change }: { voice: Voice; change: Edit }) {
  return (
    <Section title="Voice" help="How they sound on their own posts and comments; a part left empty takes the org's.">
      <VoiceParts voice={voice} traits={3} onChange={(next) => change("voice", voice, next)} />
    </Section>
  );
});

const StyleSection = memo(function StyleSection({ style, change }: { style: Style; change: Edit }) {
  return (
    <Section title="Words and form" help="Added to the org's: words avoided join its, and a setting the org made holds over this.">
      <StyleParts style={style} onChange={(next) => change("style", style, next)} />
    </Section>
  );
});

const ExamplesSection = memo(function ExamplesSection({ examples, pillars, orgPillars, change }: { examples: Example[]; pillars: Pillar[]; orgPillars: readonly Pillar[]; change: Edit }) {
  return (
    <Section title="Examples" help="Their best posts and comments, each saying why.">
      <ExampleList examples={examples} pillars={[...orgPillars, ...pillars]} onChange={(next) => change("examples", examples, next)} />
    </Section>
  );
});

const AnythingSection = memo(function AnythingSection({ instructions, change }: { instructions: string | null; change: Edit }) {
  return (
    <Section title="Anything else" help="In your own words, followed in everything written for you, within the org's strategy.">
      <TextItem label="Your instructions" lines value={instructions} onChange={(next) => change("instructions", instructions, next)} />
    </Section>
  );
});
