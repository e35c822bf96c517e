// What the writer builds once per proposal before asking Claude: the system prompt, the question and
// the answer's schema, for a lead with 40 recent activities, 10 earlier ones with their proposals
// and engagements, 20 notes, a full brief, the three importance levels and 10 tags. Run with
// --benchmark_repetitions for the median; "bytes" is the three texts' size, the schema as compact JSON.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "writer/engagement.hpp"
#include "writer/prompt.hpp"

namespace {

using namespace quorvel;
namespace strategy = core::strategy;
using core::activities::Activity;

// Appends whole copies of the piece until the size is reached, so the result can run past it: the
// 65-character sentence asked for 600 gives ten copies, 650 characters. The piece must not be
// empty, or the loop would never end.
std::string words(std::string_view piece, std::size_t size) {
  std::string out;
  while (out.size() < size) out.append(piece);
  return out;
}

// The index alone decides the id, kind and age, so the same number gives the same activity in
// every run and the byte counts stay comparable. A higher index is a day older. The LL suffix
// makes the multiplication 64-bit: with a 32-bit int, 25 days in milliseconds (2,160,000,000)
// would already overflow.
Activity activity(int i) {
  Activity a{.id = "a" + std::to_string(i), .lead_id = "l1", .lead_name = "Ada Lovelace",
             .lead_url = "https://www.linkedin.com/in/ada", .lead_stage = core::stages::stage::Stage::warming,
             .kind = i % 3 == 0 ? core::activities::Kind::comment : core::activities::Kind::post,
             .url = "https://www.linkedin.com/feed/update/urn:li:activity:" + std::to_string(i),
             .text = words("We shipped the payroll close in a day, and here is what it took. ", 600),
             .occurred_at = 1740871800000 - i * 86400000LL};
  // Only multiples of three are comments, and only they carry the post they answer: 13 of the
  // indexes 1 to 40 and 3 of 41 to 50.
  if (i % 3 == 0) a.target = core::activities::Target{.url = "u", .text = words("The post they commented on. ", 500), .author = "Grace"};
  a.media.images = {{.kind = core::media::ImageKind::photo, .url = "https://media.licdn.com/p"}};
  return a;
}

// Fills nearly every part of both strategies, so that the texts built from the brief come out
// long. Some list entries leave fields out on purpose of variety, such as the second alternative
// without a reason and the second trait without an example. Designated initializers must follow
// the order in which the fields are declared, so a new field goes in at its declared place.
strategy::brief::Brief full_brief() {
  using namespace strategy;
  org::Strategy o{
      .positioning = {.one_liner = "Payroll for teams of 5 to 200 in Egypt and the Gulf.", .category = "payroll software",
                      .alternatives = {{.name = "Spreadsheets", .why = "free"}, {.name = "An accountant"}},
                      .differentiators = {{.attribute = "Closes in a day", .value = "no month-end crunch"}}},
      .audiences = {{.id = "hr", .name = "HR leads", .roles = {"Head of HR"}, .pains = {"Month-end by spreadsheet"},
                     .primary = true},
                    {.id = "f", .name = "Founders", .goals = {"Fewer tools"}, .objections = {"Switching is hard"}}},
      .messaging = {.value_proposition = "Payroll that closes in a day.",
                    .messages = {{.text = "We close in a day.",
                                  .proof = {{.claim = "200 teams", .evidence = "2024", .source = "https://x", .as_of = "2024-12"}}}}},
      .voice = {.traits = {{.is = "plain", .is_not = "blunt", .example = "Here is what changed."}, {.is = "warm"}},
                .tone = {.serious = 1, .formal = -1, .respectful = 2, .matter_of_fact = 0},
                .situations = {{.when = "bad news", .how = "say it first"}}},
      .style = {.languages = {{.code = "en"}, {.code = "ar", .notes = "Egyptian"}},
                .prefer = {{.term = "teammates", .instead_of = {"resources", "headcount"}}},
                .avoid = {"synergy", "leverage", "game-changer"},
                .emoji = style::Emoji::sparing,
                .mentions = true,
                .spelling = style::Spelling::uk,
                .formatting = "Short lines."},
      .examples = {{.text = "We closed in a day.", .verdict = examples::Verdict::good, .why = "Concrete."},
                   {.text = "Synergy!", .verdict = examples::Verdict::bad, .why = "Empty."}}};
  member::MemberStrategy m{.role = "Head of Payroll", .expertise = {"payroll law"},
                           .facts = {{.text = "Ran payroll for 12 years", .source = "cv.pdf"}},
                           .goals = {member::Aim::thought_leadership, member::Aim::hiring},
                           .voice = {.traits = {{.is = "curious"}}},
                           .examples = {{.text = "What did your last close teach you?", .verdict = examples::Verdict::good,
                                         .why = "Asks."}},
                           .instructions = "Never use exclamation marks.\nSign nothing."};
  // The organisation's and the member's strategies are merged for the comment task, the same kind
  // of proposal that the benchmark asks a schema for.
  return brief::build(o, m, brief::Task::comment);
}

// The members with an initializer here are complete or nearly so; the empty ones are filled once
// by inputs().
struct Inputs {
  strategy::brief::Brief brief = full_brief();
  // Index 0 is the newest activity and, as a multiple of three, arrives with a target, which
  // inputs() removes because the question is asked about a post.
  Activity answered = activity(0);
  std::vector<Activity> recent;
  std::vector<core::past::Past> past;
  std::vector<core::notes::Note> notes;
  writer::engagement::Judging judging;
  assistant::KnowledgeView knowledge{.files = {"cv.pdf", "talk.md"}};
  skills::RunSkills skills;
};

// The function-local static is built on the first call and lives until the program ends, so the
// returned reference stays valid and later calls cost next to nothing.
const Inputs& inputs() {
  static const Inputs made = [] {
    Inputs in;
    in.answered.target.reset();
    // Starts at 1 because a0 is the activity being answered. The past ones go on from 41, so no
    // activity appears twice, and both lists run from newest to oldest.
    for (int i = 1; i <= 40; ++i) in.recent.push_back(activity(i));
    for (int i = 41; i <= 50; ++i) {
      // Each past entry holds a written proposal with one picked choice of 418 characters, then
      // two engagements: a reaction and a comment of 352 characters.
      in.past.push_back({.activity = activity(i),
                         .proposal = core::proposals::Proposal{
                             .id = "p" + std::to_string(i), .kind = core::proposals::Kind::comment,
                             .status = core::proposals::Status::written,
                             .choices = {{.text = words("A thoughtful comment. ", 400), .pick = true}},
                             .suggestion = core::proposals::Suggestion{core::engagements::Reaction::insightful,
                                                                       core::proposals::Action::comment, "Asks."}},
                         .engagements = {{.content = core::engagements::Reacted{core::engagements::Reaction::like}},
                                         {.content = core::engagements::Commented{words("Well said. ", 350)}}}});
    }
    for (int i = 0; i < 20; ++i) in.notes.push_back({.text = "Prefers questions to compliments, note " + std::to_string(i)});
    in.judging.levels = {.high = "Hiring or buying signals", .medium = "Industry news", .low = "Personal posts"};
    for (int i = 0; i < 10; ++i) {
      in.judging.tags.push_back({.id = "t" + std::to_string(i), .name = "Tag " + std::to_string(i),
                                 .description = "Posts about topic " + std::to_string(i) + " and what follows from it."});
    }
    in.skills.folder = "/home/member/skills";
    in.skills.skills = {{.name = "tone", .description = "Checks the tone.", .skill_md = "/home/member/skills/tone/SKILL.md"}};
    return in;
  }();
  return made;
}

void proposal_prompt_and_schema(benchmark::State& state) {
  // Fetched before the loop, so building the inputs isn't timed.
  const auto& in = inputs();
  // Declared outside the loop so that the sizes of the last iteration are still there for the
  // counters. The inputs are constant, so one iteration's sizes stand for the run.
  std::size_t system_bytes = 0, question_bytes = 0, schema_bytes = 0;
  for (auto _ : state) {
    auto system = writer::system_prompt(in.brief, in.knowledge, in.skills);
    auto question = writer::question({.activity = in.answered, .answering = prompt::Answering::post, .notes = in.notes,
                                      .past = in.past, .recent = in.recent});
    // The checks, importance and tags are parts of the answer's schema and are rebuilt in each
    // iteration, so their cost counts too.
    auto checks = writer::engagement::self_checks(in.brief, in.notes);
    auto importance = writer::engagement::importance_schema(in.judging.levels);
    auto tags = writer::engagement::tags_schema(in.judging.tags);
    // Serialising is part of the measured time. Without an indent argument dump() writes no extra
    // whitespace, which keeps the byte count compact.
    auto schema = writer::engagement::answer_schema(checks, core::proposals::Kind::comment, importance, tags).dump();
    system_bytes = system.size();
    question_bytes = question.size();
    schema_bytes = schema.size();
    // Without these calls the optimiser could drop work whose result nobody reads.
    benchmark::DoNotOptimize(system);
    benchmark::DoNotOptimize(question);
    benchmark::DoNotOptimize(schema);
  }
  // Set after the loop as plain values, so they are reported as sizes and not divided by time or
  // iterations.
  state.counters["bytes"] = static_cast<double>(system_bytes + question_bytes + schema_bytes);
  state.counters["system"] = static_cast<double>(system_bytes);
  state.counters["question"] = static_cast<double>(question_bytes);
  state.counters["schema"] = static_cast<double>(schema_bytes);
}
BENCHMARK(proposal_prompt_and_schema)->Unit(benchmark::kMicrosecond);

}  // namespace
