/*
 * Declares plain value records that each carry their own JSON description. A record's describe()
 * ties every member to its key, its help text and its default, and QV_JSON after the struct hooks
 * that description up to the codec, with the matching definitions in org.cpp. Small records come
 * first because larger ones hold them by value or in vectors, up to Strategy, which gathers
 * everything. The order of fields inside describe() matters as much as the keys do, since the
 * array form is matched by position.
 */
#pragma once
// The organisation's strategy document: who it is and for whom (positioning, audiences), what it
// says and with what proof (messaging), what posting is for (goals), how it uses each channel, and
// the parts shared with a member's own document (pillars, voice, style, examples).
//
// Every field may be left out of the JSON and takes its empty form; a record may also come as an
// array of its fields' values in order. The limits the descriptions state are guidance for whoever
// fills the document: nothing here enforces them, and drafts may break them.

#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/strategy/examples.hpp"
#include "core/strategy/pillars.hpp"
#include "core/strategy/style.hpp"
#include "core/strategy/voice.hpp"

namespace quorvel::core::strategy::org {

// What a customer would use instead of the organisation, and why they do.
struct Alternative {
  // A plain string, so leaving it out gives "" and a null is refused. Only the optional fields
  // accept null.
  std::string name;
  // Unset and "" are two different states: the first is written as null, the second as an empty
  // string, and they compare unequal.
  std::optional<std::string> why;

  friend bool operator==(const Alternative&, const Alternative&) = default;
  // or_default() lets a key be missing, and closed() refuses keys that are not listed. So
  // {"name":"spreadsheets"} reads with no why, while {"name":"spreadsheets","cost":1} is an error
  // and not a silent loss.
  static constexpr auto describe() {
    return json::record<Alternative>("What a customer would use instead, and why they do.",
                                     json::field<&Alternative::name>("name").or_default(),
                                     json::field<&Alternative::why>("why").or_default())
        .closed();
  }
};
QV_JSON(Alternative);

// Neither half is optional in type, yet either may be left out and then reads as "". An attribute
// with no value is accepted.
struct Differentiator {
  std::string attribute;
  std::string value;

  friend bool operator==(const Differentiator&, const Differentiator&) = default;
  static constexpr auto describe() {
    return json::record<Differentiator>("Something only the org does (`attribute`), and what it gives (`value`).",
                                        json::field<&Differentiator::attribute>("attribute").or_default(),
                                        json::field<&Differentiator::value>("value").or_default())
        .closed();
  }
};
QV_JSON(Differentiator);

// As an array, ["Payroll in an afternoon","payroll software"] sets one_liner and category and
// leaves both lists empty. Moving a field in describe() would change what such an array means.
struct Positioning {
  // The JSON key is oneLiner, not the member's name. Keys are compared exactly, so "one_liner"
  // would be refused as unknown.
  std::optional<std::string> one_liner;
  std::optional<std::string> category;
  // A ninth entry is kept like the others; the figure in the description is only text.
  std::vector<Alternative> alternatives;
  std::vector<Differentiator> differentiators;

  friend bool operator==(const Positioning&, const Positioning&) = default;
  static constexpr auto describe() {
    return json::record<Positioning>(
               "Where the org stands (the fields follow the classic positioning canvas: alternatives, differentiators, value and category). In JSON:\n"
               "\n"
               "```json\n"
               "{ \"oneLiner\": \"Payroll for teams of 5\u2013200 in Egypt and the Gulf, run in an afternoon.\",\n"
               "  \"category\": \"payroll software\",\n"
               "  \"alternatives\": [{ \"name\": \"spreadsheets\", \"why\": \"free, until the first fine\" }],\n"
               "  \"differentiators\": [{ \"attribute\": \"files social insurance itself\",\n"
               "                        \"value\": \"no month-end trip to the office\" }] }\n"
               "```",
               json::field<&Positioning::one_liner>("oneLiner", "What the org does, for whom, in one line.")
                   .or_default(),
               json::field<&Positioning::category>("category", "The market it is in, as its buyers would name it.")
                   .or_default(),
               json::field<&Positioning::alternatives>("alternatives",
                                                       "What its customers would use without it, up to 8.")
                   .or_default(),
               json::field<&Positioning::differentiators>(
                   "differentiators", "What only it does, and what that gives its customers, up to 6.")
                   .or_default())
        .closed();
  }
};
QV_JSON(Positioning);

// One kind of reader. Pillars name audiences by `id`, which nothing checks for uniqueness.
struct Audience {
  // Pillars refer to this by plain string. Changing an id does not update them, and a pillar may
  // name an id that no audience has. Two audiences with the same id are both kept, so code that
  // looks one up has to decide which it takes.
  std::string id;
  std::string name;
  // The "Up to 5 each" in this field's description also speaks for goals, pains and objections,
  // which have no text of their own.
  std::vector<std::string> roles;
  std::vector<std::string> goals;
  std::vector<std::string> pains;
  std::vector<std::string> objections;
  // The initialiser gives a default-made Audience a definite value; a bare bool could be left
  // indeterminate. Nothing holds the flag to one audience, so several may be primary, or none.
  bool primary = false;

  friend bool operator==(const Audience&, const Audience&) = default;
  static constexpr auto describe() {
    return json::record<Audience>(
               "One kind of reader. In JSON:\n"
               "\n"
               "```json\n"
               "{ \"id\": \"founders\", \"name\": \"Founder-CEO of a 20-person startup\", \"roles\": [\"CEO\", \"COO\"],\n"
               "  \"goals\": [\"payroll off their plate\"], \"pains\": [\"fines\"], \"objections\": [\"switching mid-year\"],\n"
               "  \"primary\": true }\n"
               "```",
               json::field<&Audience::id>("id", "Unique in its strategy, for pillars to name it by.").or_default(),
               json::field<&Audience::name>("name").or_default(),
               json::field<&Audience::roles>("roles", "Up to 5 each.").or_default(),
               json::field<&Audience::goals>("goals").or_default(),
               json::field<&Audience::pains>("pains").or_default(),
               json::field<&Audience::objections>("objections").or_default(),
               json::field<&Audience::primary>("primary", "Whether it is the audience the org writes for first.")
                   .or_default())
        .closed();
  }
};
QV_JSON(Audience);

// A fact about the organisation that a writer may state; proof points are the only such facts.
struct Proof {
  // May be empty, as in a proof still being filled in, so a reader of the record cannot count on
  // there being a claim.
  std::string claim;
  std::optional<std::string> evidence;
  // Kept as text, whether it is a URL or an `asset:<id>`. It is neither parsed nor looked up here.
  std::optional<std::string> source;
  // The `YYYY-MM` form is asked for in the description but not checked: "October 2026" would be
  // stored just as given. Code that compares months must be ready for other text.
  std::optional<std::string> as_of;

  friend bool operator==(const Proof&, const Proof&) = default;
  static constexpr auto describe() {
    return json::record<Proof>(
               "A fact about the org a writer may state: the only kind it may (`noInventedFacts`). In JSON:\n"
               "\n"
               "```json\n"
               "{ \"claim\": \"1,200 companies run their payroll on us\", \"evidence\": \"billing, October 2026\",\n"
               "  \"source\": \"https://payroll.example/customers\", \"asOf\": \"2026-10\" }\n"
               "```",
               json::field<&Proof::claim>("claim").or_default(),
               json::field<&Proof::evidence>("evidence", "What shows it: a number, a customer, a study.").or_default(),
               json::field<&Proof::source>("source", "Where it is shown: a URL, or a library asset as `asset:<id>`.")
                   .or_default(),
               json::field<&Proof::as_of>("asOf", "The month it was true in, `YYYY-MM`.").or_default())
        .closed();
  }
};
QV_JSON(Proof);

// A message with no proof is valid data. {"text":"Fines are a choice."} reads with an empty proof
// list, and whether it may be used is for the code that reads it to decide.
struct Message {
  std::string text;
  std::vector<Proof> proof;

  friend bool operator==(const Message&, const Message&) = default;
  static constexpr auto describe() {
    return json::record<Message>("A key message and its proof points, up to 5.",
                                 json::field<&Message::text>("text").or_default(),
                                 json::field<&Message::proof>("proof").or_default())
        .closed();
  }
};
QV_JSON(Message);

// The messaging house: the value proposition and the key messages with their proof.
struct Messaging {
  // Optional, so an organisation that has not written one yet shows as null, apart from one that
  // has cleared it to "".
  std::optional<std::string> value_proposition;
  // The deepest nesting in the document: each message holds its own proofs, so a claim that backs
  // two messages is stored twice and has to be changed in both.
  std::vector<Message> messages;

  friend bool operator==(const Messaging&, const Messaging&) = default;
  static constexpr auto describe() {
    return json::record<Messaging>(
               "What the org says (the messaging house): its value proposition, and its key messages, each\n"
               "with the proof that lets it be said.",
               json::field<&Messaging::value_proposition>("valueProposition").or_default(),
               json::field<&Messaging::messages>("messages", "Up to 5.").or_default())
        .closed();
  }
};
QV_JSON(Messaging);

// Not the same as the other goals: an Audience's goals are bare strings and a member's are a fixed
// set of words, while this is a record with free text in both fields.
struct Goal {
  std::string what;
  // Text and not a number, since it carries its own unit and period, as in "40 a quarter".
  std::optional<std::string> measure;

  friend bool operator==(const Goal&, const Goal&) = default;
  static constexpr auto describe() {
    return json::record<Goal>(
               "What posting is for, and how it is measured. In JSON:\n"
               "`{ \"what\": \"demo requests from LinkedIn\", \"measure\": \"40 a quarter\" }`.",
               json::field<&Goal::what>("what").or_default(), json::field<&Goal::measure>("measure").or_default())
        .closed();
  }
};
QV_JSON(Goal);

// How often and how to post on one channel: a publishing-service channel by its id, or a platform
// by its name; the text is kept as given.
struct ChannelNote {
  // Holds either an id or a platform name, with no mark to say which, so a reader has to try both.
  // Two notes for the same channel are both kept, in the order given.
  std::string channel;
  // Free text such as "3 a week"; nothing here turns it into a schedule.
  std::optional<std::string> cadence;
  std::optional<std::string> notes;

  friend bool operator==(const ChannelNote&, const ChannelNote&) = default;
  static constexpr auto describe() {
    return json::record<ChannelNote>(
               "How often, and how, to post on a channel, by its Zezarir id or its platform. In JSON:\n"
               "`{ \"channel\": \"ch_41f2\", \"cadence\": \"3 a week\", \"notes\": \"Documents do best.\" }`.",
               json::field<&ChannelNote::channel>("channel").or_default(),
               json::field<&ChannelNote::cadence>("cadence").or_default(),
               json::field<&ChannelNote::notes>("notes").or_default())
        .closed();
  }
};
QV_JSON(ChannelNote);

// The root of the document. All ten parts have defaults, so "{}" and "[]" both read as an empty
// strategy, and each part can be filled on its own. In the array form the parts are matched by
// position, so a new one added at the end of describe() leaves existing arrays with their meaning,
// while one added earlier does not.
struct Strategy {
  // Held by value, so it is there even when nothing was given: its absence shows as empty fields
  // and not as null.
  Positioning positioning;
  std::vector<Audience> audiences;
  Messaging messaging;
  // The member has the same name as the namespace its type comes from. This compiles because a
  // name before "::" is looked up among namespaces and types only, and voice and style rely on the
  // same rule.
  std::vector<pillars::Pillar> pillars;
  // The description says that members' empty parts fall back to this voice. This record only
  // stores it; combining the two is left to the code that uses both documents.
  voice::Voice voice;
  style::Style style;
  std::vector<examples::Example> examples;
  std::vector<Goal> goals;
  std::vector<ChannelNote> channels;
  std::vector<std::string> design_system;  // ids of the library's design-system assets, unchecked

  // Compares every part, and vectors element by element, so the same audiences in another order
  // make two strategies unequal.
  friend bool operator==(const Strategy&, const Strategy&) = default;
  static constexpr auto describe() {
    return json::record<Strategy>(
               "The org's strategy. Every part may be empty, and every field left out of the JSON: an org\n"
               "fills its strategy a part at a time. In JSON, one with its positioning and tone only:\n"
               "\n"
               "```json\n"
               "{ \"positioning\": { \"oneLiner\": \"Payroll for teams of 5\u2013200 in Egypt and the Gulf.\",\n"
               "                   \"category\": \"payroll software\" },\n"
               "  \"voice\": { \"tone\": { \"serious\": 1, \"formal\": 0 } } }\n"
               "```",
               json::field<&Strategy::positioning>("positioning").or_default(),
               json::field<&Strategy::audiences>("audiences", "Who reads the org, up to 4.").or_default(),
               json::field<&Strategy::messaging>("messaging").or_default(),
               json::field<&Strategy::pillars>("pillars", "What it posts about, up to 5.").or_default(),
               json::field<&Strategy::voice>(
                   "voice", "How it sounds on its own channels, and on a member's where they left a part empty.")
                   .or_default(),
               json::field<&Strategy::style>("style").or_default(),
               json::field<&Strategy::examples>("examples", "Posts that get it right, and wrong, up to 10.")
                   .or_default(),
               json::field<&Strategy::goals>("goals", "What posting is for, up to 5.").or_default(),
               json::field<&Strategy::channels>("channels", "How often, and how, on each channel, up to 10.")
                   .or_default(),
               json::field<&Strategy::design_system>(
                   "designSystem",
                   "The library's `design-system` assets (docs/content.md, \u00a74.3) that visuals follow, by id.")
                   .or_default())
        .closed();
  }
};
// Placed after the closing brace because the codec needs the complete type with its describe().
QV_JSON(Strategy);

}  // namespace quorvel::core::strategy::org
