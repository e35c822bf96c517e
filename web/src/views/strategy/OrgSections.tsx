import { memo } from "react";
import type { Audience, ChannelNote, Example, Goal, Messaging, Pillar, Positioning, Strategy, Style, Voice } from "../../ipc/generated";
import type { Change } from "./drafting";
import { ItemList, TextItem, WordList } from "./fields";
import { described, ExampleList, PillarList, Section, StyleParts, VoiceParts } from "./parts";
import { newAudience } from "./rules";

// The organisation's strategy, section by section; each section is drawn again only when its part
// of the strategy changed.

export function OrgSections({ value, change }: { value: Strategy; change: Change<Strategy> }) {
  return (
    <>
      <PositioningSection positioning={value.positioning} change={change} />
      <AudiencesSection audiences={value.audiences} change={change} />
      <MessagesSection messaging={value.messaging} change={change} />
      <PillarsSection pillars={value.pillars} audiences={value.audiences} change={change} />
      <VoiceSection voice={value.voice} change={change} />
      <StyleSection style={value.style} change={change} />
      <ExamplesSection examples={value.examples} pillars={value.pillars} change={change} />
      <GoalsAndChannelsSection goals={value.goals} channels={value.channels} change={change} />
    </>
  );
}

const PositioningSection = memo(function PositioningSection({ positioning, change }: { positioning: Positioning; change: Change<Strategy> }) {
  const edit = (next: Positioning) => change("positioning", positioning, next);
  return (
    <Section title="Positioning" help="Who it's for, what they'd use instead, and what only you do: the ground every post stands on.">
      <TextItem label="One-liner" placeholder="What it does, for whom, in one line" value={positioning.oneLiner} onChange={(oneLiner) => edit({ ...positioning, oneLiner })} />
      <TextItem label="Category" help="The market it is in, as its buyers would name it." value={positioning.category} onChange={(category) => edit({ ...positioning, category })} />
      <ItemList
        label="What customers use instead"
        items={positioning.alternatives}
        max={8}
        add="Add an alternative"
        make={() => ({ name: "", why: null })}
        describe={(a, at) => described("the alternative", a.name, at)}
        onChange={(alternatives) => edit({ ...positioning, alternatives })}
      >
        {(alternative, set) => (
          <>
            <TextItem label="The alternative" value={alternative.name} required onChange={(name) => set({ ...alternative, name: name ?? "" })} />
            <TextItem label="Why customers use it" lines value={alternative.why} onChange={(why) => set({ ...alternative, why })} />
          </>
        )}
      </ItemList>
      <ItemList
        label="What only you do"
        help="And what that gives customers."
        items={positioning.differentiators}
        max={6}
        add="Add one"
        make={() => ({ attribute: "", value: "" })}
        describe={(d, at) => described("the differentiator", d.attribute, at)}
        onChange={(differentiators) => edit({ ...positioning, differentiators })}
      >
        {(differentiator, set) => (
          <>
            <TextItem label="What only you do" value={differentiator.attribute} required onChange={(attribute) => set({ ...differentiator, attribute: attribute ?? "" })} />
            <TextItem label="What it gives customers" lines value={differentiator.value} required onChange={(gives) => set({ ...differentiator, value: gives ?? "" })} />
          </>
        )}
      </ItemList>
    </Section>
  );
});

const AudiencesSection = memo(function AudiencesSection({ audiences, change }: { audiences: Audience[]; change: Change<Strategy> }) {
  return (
    <Section title="Audiences" help="Who reads you: their role, what they want, what hurts, what holds them back.">
      <ItemList
        label="Audiences"
        items={audiences}
        max={4}
        add="Add an audience"
        make={() => newAudience(audiences.length === 0)}
        describe={(a, at) => described("the audience", a.name, at)}
        onChange={(next) => change("audiences", audiences, next)}
      >
        {(audience, set) => (
          <>
            <TextItem label="Who they are" value={audience.name} required onChange={(name) => set({ ...audience, name: name ?? "" })} />
            <WordList label="Roles" placeholder="Add a role…" words={audience.roles} onChange={(roles) => set({ ...audience, roles })} />
            <WordList label="What they want" placeholder="Add a goal…" words={audience.goals} onChange={(goals) => set({ ...audience, goals })} />
            <WordList label="What hurts" placeholder="Add a pain…" words={audience.pains} onChange={(pains) => set({ ...audience, pains })} />
            <WordList label="What holds them back" placeholder="Add an objection…" words={audience.objections} onChange={(objections) => set({ ...audience, objections })} />
          </>
        )}
      </ItemList>
    </Section>
  );
});

const MessagesSection = memo(function MessagesSection({ messaging, change }: { messaging: Messaging; change: Change<Strategy> }) {
  const edit = (next: Messaging) => change("messaging", messaging, next);
  return (
    <Section title="Messages" help="What you say, and the proof that lets you say it: its facts are the only ones about you a writer states.">
      <TextItem label="Value proposition" lines value={messaging.valueProposition} onChange={(valueProposition) => edit({ ...messaging, valueProposition })} />
      <ItemList
        label="Key messages"
        items={messaging.messages}
        max={5}
        add="Add a message"
        make={() => ({ text: "", proof: [] })}
        describe={(m, at) => described("the message", m.text, at)}
        onChange={(messages) => edit({ ...messaging, messages })}
      >
        {(message, set) => (
          <>
            <TextItem label="The message" lines value={message.text} required onChange={(text) => set({ ...message, text: text ?? "" })} />
            <ItemList
              label="Proof"
              items={message.proof}
              max={5}
              add="Add a proof point"
              make={() => ({ claim: "", evidence: null, source: null, asOf: null })}
              describe={(p, at) => described("the proof point", p.claim, at)}
              onChange={(proof) => set({ ...message, proof })}
            >
              {(point, put) => (
                <>
                  <TextItem label="The claim" value={point.claim} required onChange={(claim) => put({ ...point, claim: claim ?? "" })} />
                  <TextItem label="What shows it" value={point.evidence} onChange={(evidence) => put({ ...point, evidence })} />
                  <TextItem label="Where it is shown" value={point.source} onChange={(source) => put({ ...point, source })} />
                  <TextItem label="The month it was true in" value={point.asOf} onChange={(asOf) => put({ ...point, asOf })} />
                </>
              )}
            </ItemList>
          </>
        )}
      </ItemList>
    </Section>
  );
});

const PillarsSection = memo(function PillarsSection({ pillars, audiences, change }: { pillars: Pillar[]; audiences: Audience[]; change: Change<Strategy> }) {
  return (
    <Section title="Pillars" help="What you post about, each for an audience and a purpose, with its share of posts: 3 to 5, adding up to 100%.">
      <PillarList pillars={pillars} max={5} audiences={audiences} onChange={(next) => change("pillars", pillars, next)} />
    </Section>
  );
});

const VoiceSection = memo(function VoiceSection({ voice, change }: { voice: Voice; change: Change<Strategy> }) {
  return (
    <Section title="Voice" help="How you sound on your own channels, and on a member's where they left a part empty.">
      <VoiceParts voice={voice} traits={4} onChange={(next) => change("voice", voice, next)} />
    </Section>
  );
});

const StyleSection = memo(function StyleSection({ style, change }: { style: Style; change: Change<Strategy> }) {
  return (
    <Section title="Words and form" help="Checked in every text written for you or your members; a setting made here holds over a member's.">
      <StyleParts style={style} onChange={(next) => change("style", style, next)} />
    </Section>
  );
});

const ExamplesSection = memo(function ExamplesSection({ examples, pillars, change }: { examples: Example[]; pillars: Pillar[]; change: Change<Strategy> }) {
  return (
    <Section title="Examples" help="Posts done right, and wrong, each saying why: they teach more than any adjective.">
      <ExampleList examples={examples} pillars={pillars} onChange={(next) => change("examples", examples, next)} />
    </Section>
  );
});

const GoalsAndChannelsSection = memo(function GoalsAndChannelsSection({ goals, channels, change }: { goals: Goal[]; channels: ChannelNote[]; change: Change<Strategy> }) {
  return (
    <Section title="Goals and channels" help="What posting is for, and how often and how on each channel.">
      <ItemList
        label="Goals"
        items={goals}
        max={5}
        add="Add a goal"
        make={() => ({ what: "", measure: null })}
        describe={(g, at) => described("the goal", g.what, at)}
        onChange={(next) => change("goals", goals, next)}
      >
        {(goal, set) => (
          <>
            <TextItem label="What posting is for" value={goal.what} required onChange={(what) => set({ ...goal, what: what ?? "" })} />
            <TextItem label="Its measure" value={goal.measure} onChange={(measure) => set({ ...goal, measure })} />
          </>
        )}
      </ItemList>
      <ItemList
        label="Channels"
        items={channels}
        max={10}
        add="Add a channel"
        make={() => ({ channel: "", cadence: null, notes: null })}
        describe={(c, at) => described("the channel", c.channel, at)}
        onChange={(next) => change("channels", channels, next)}
      >
        {(channel, set) => (
          <>
            <TextItem label="The channel" placeholder="linkedin, or a channel's id" value={channel.channel} required onChange={(name) => set({ ...channel, channel: name ?? "" })} />
            <TextItem label="How often" value={channel.cadence} onChange={(cadence) => set({ ...channel, cadence })} />
            <TextItem label="How" lines value={channel.notes} onChange={(notes) => set({ ...channel, notes })} />
          </>
        )}
      </ItemList>
    </Section>
  );
});
