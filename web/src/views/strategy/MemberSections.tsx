import type { MemberStrategy, Pillar } from "../../ipc/generated";
import { ItemList, ManyChoice, NumberItem, TextItem, WordList } from "./fields";
import { AIMS, described, ExampleList, PillarList, Section, StyleParts, VoiceParts } from "./parts";

// A member's own strategy, section by section, over the org's pillars.

const REMOVED = "A pillar the org removed";

export function MemberSections({ value, edit, orgPillars }: { value: MemberStrategy; edit: (next: MemberStrategy) => void; orgPillars: readonly Pillar[] }) {
  const nameOf = (id: string) => orgPillars.find((p) => p.id === id)?.name ?? REMOVED;
  // A chosen pillar the org removed stays offered, so that it can be taken off.
  const offered = [...orgPillars.map((p) => ({ value: p.id, label: p.name })), ...value.orgPillars.filter((pick) => !orgPillars.some((p) => p.id === pick.id)).map((pick) => ({ value: pick.id, label: REMOVED }))];
  const choose = (ids: string[]) => edit({ ...value, orgPillars: ids.map((id) => value.orgPillars.find((pick) => pick.id === id) ?? { id, share: null }) });
  return (
    <>
      <Section title="About you" help="Who you are, and what a writer may say of you.">
        <TextItem label="Role" placeholder="Your role" value={value.role} onChange={(role) => edit({ ...value, role })} />
        <WordList label="What you know best" placeholder="Add an area…" words={value.expertise} onChange={(expertise) => edit({ ...value, expertise })} />
        <ManyChoice label="Why you post" options={AIMS} value={value.goals} onChange={(goals) => edit({ ...value, goals })} />
        <ItemList
          label="Facts about you"
          items={value.facts}
          max={20}
          add="Add a fact"
          make={() => ({ text: "", source: null })}
          describe={(f, at) => described("the fact", f.text, at)}
          onChange={(facts) => edit({ ...value, facts })}
        >
          {(fact, set) => (
            <>
              <TextItem label="The fact" lines value={fact.text} required onChange={(text) => set({ ...fact, text: text ?? "" })} />
              <TextItem label="Where it comes from" value={fact.source} onChange={(source) => set({ ...fact, source })} />
            </>
          )}
        </ItemList>
      </Section>

      <Section title="What you post about" help="The org's pillars you speak to, and your own; with none, your posts are on the org's. Shares add up to 100% once all are given.">
        <ManyChoice label="The org's" options={offered} value={value.orgPillars.map((pick) => pick.id)} onChange={choose} />
        {value.orgPillars.map((pick, at) => (
          <NumberItem
            key={pick.id}
            label={`Your share of posts on ${nameOf(pick.id)}`}
            unit="% of posts"
            min={0}
            max={100}
            value={pick.share}
            onChange={(share) => edit({ ...value, orgPillars: value.orgPillars.map((old, i) => (i === at ? { ...old, share } : old)) })}
          />
        ))}
        <div role="group" aria-label="Your own" className="flex flex-col gap-2">
          <PillarList pillars={value.pillars} max={3} audiences={null} onChange={(pillars) => edit({ ...value, pillars })} />
        </div>
      </Section>

      <Section title="Voice" help="How they sound on their own posts and comments; a part left empty takes the org's.">
        <VoiceParts voice={value.voice} traits={3} onChange={(voice) => edit({ ...value, voice })} />
      </Section>

      <Section title="Words and form" help="Added to the org's: words avoided join its, and a setting the org made holds over this.">
        <StyleParts style={value.style} onChange={(style) => edit({ ...value, style })} />
      </Section>

      <Section title="Examples" help="Their best posts and comments, each saying why.">
        <ExampleList examples={value.examples} pillars={[...orgPillars, ...value.pillars]} onChange={(examples) => edit({ ...value, examples })} />
      </Section>

      <Section title="Anything else" help="In your own words, followed in everything written for you, within the org's strategy.">
        <TextItem label="Your instructions" lines value={value.instructions} onChange={(instructions) => edit({ ...value, instructions })} />
      </Section>
    </>
  );
}
