/*
 * Turns a writing brief into prompt sections of plain sentences. strategy_sections runs a fixed
 * table of part functions over the brief; each returns its lines, or none when the brief is silent
 * on its subject, and those lines, joined with line breaks, become the body of one StrategyPart. A
 * part without lines leaves no heading behind, and StrategyIntro goes in front only if some part
 * remained. The part functions read the brief without changing it and share no state, so the order
 * of the sections comes from the table alone.
 */
#include "writer/strategy_text.hpp"

#include <array>

#include "writer/prompt_texts.hpp"

namespace quorvel::prompt {

namespace {

namespace brief = core::strategy::brief;
namespace org = core::strategy::org;
namespace style = core::strategy::style;

using Lines = std::vector<std::string>;

// Items written by `item` and joined with `separator`.
template <class Items, class Item>
std::string joined(const Items& items, std::string_view separator, Item item) {
  std::string out;
  // A flag marks the first item, not a test for an empty `out`: an item may write nothing, and its
  // separator would then be lost. With "; " the items "" and "a" give "; a"; no items give an
  // empty string.
  bool first = true;
  for (const auto& each : items) {
    if (!first) out.append(separator);
    first = false;
    item(out, each);
  }
  return out;
}

// The third argument selects the template above, so this overload does not call itself.
std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  return joined(items, separator, [](std::string& out, const std::string& text) { out.append(text); });
}

std::string in_quotes(std::string_view text) { return std::string("\"").append(text).append("\""); }

Lines the_org(const brief::Brief& b) {
  Lines lines;
  const auto& positioning = b.positioning;
  // With both set, the category follows in brackets, as in "What it is: Payroll for small teams.
  // (payroll software)"; one alone stands without brackets, and with neither there is no line.
  if (positioning.one_liner && positioning.category) {
    lines.push_back("What it is: " + *positioning.one_liner + " (" + *positioning.category + ")");
  } else if (positioning.one_liner || positioning.category) {
    lines.push_back("What it is: " + (positioning.one_liner ? *positioning.one_liner : *positioning.category));
  }
  if (b.messaging.value_proposition) lines.push_back("Its value: " + *b.messaging.value_proposition);
  if (!positioning.alternatives.empty()) {
    lines.push_back("What customers use instead: " +
                    joined(positioning.alternatives, "; ", [](std::string& out, const org::Alternative& alternative) {
                      out.append(alternative.name);
                      if (alternative.why) out.append(" (").append(*alternative.why).append(")");
                    }));
  }
  if (!positioning.differentiators.empty()) {
    lines.push_back("What only it does: " + joined(positioning.differentiators, "; ",
                                                   [](std::string& out, const org::Differentiator& differentiator) {
                                                     out.append(differentiator.attribute).append(", so: ");
                                                     out.append(differentiator.value);
                                                   }));
  }
  if (!b.audiences.empty()) {
    lines.emplace_back("Who reads it:");
    for (const auto& audience : b.audiences) {
      std::string line = "- " + audience.name;
      if (audience.primary) line.append(", first");
      // Pointers to the audience's own lists, so nothing is copied; they hold only while
      // `audience` does. The order here is the order in the line.
      const std::array<std::pair<std::string_view, const std::vector<std::string>*>, 4> lists = {{
          {"roles", &audience.roles},
          {"goals", &audience.goals},
          {"pains", &audience.pains},
          {"objections", &audience.objections},
      }};
      // Collected apart from `line` so that the colon is added only when some list has items.
      // Roles and pains give "- HR leads: roles: Head of HR, People Ops; pains: Month-end", while
      // an audience with four empty lists stays "- Founders, first".
      std::string given;
      for (const auto& [label, items] : lists) {
        if (items->empty()) continue;
        if (!given.empty()) given.append("; ");
        given.append(label).append(": ").append(joined(*items, ", "));
      }
      if (!given.empty()) line.append(": ").append(given);
      lines.push_back(std::move(line));
    }
  }
  if (!b.messaging.messages.empty()) {
    lines.emplace_back("What it says, with the only facts about it you may state:");
    for (const auto& message : b.messaging.messages) {
      lines.push_back("- " + message.text);
      // Proofs are indented by two spaces to sit under their message, which keeps its line even
      // when it has none.
      for (const auto& proof : message.proof) {
        std::string line = "  - " + proof.claim;
        // The date comes first, then the evidence, then the source, and the brackets appear only
        // if one of them is set: "  - A day, not a week (as of 2024-12; median of 2024;
        // asset:a1)".
        Lines details;
        if (proof.as_of) details.push_back("as of " + *proof.as_of);
        if (proof.evidence) details.push_back(*proof.evidence);
        if (proof.source) details.push_back(*proof.source);
        if (!details.empty()) line.append(" (").append(joined(details, "; ")).append(")");
        lines.push_back(std::move(line));
      }
    }
  }
  return lines;
}

// The words complete "Why they post: ", where several aims are joined with commas, so they carry
// no capital and no full stop.
std::string_view aim_words(core::strategy::member::Aim aim) {
  using enum core::strategy::member::Aim;
  switch (aim) {
    case thought_leadership: return "to be known for what they know";
    case hiring: return "to hire";
    case sales: return "to sell";
    case community: return "to be part of a community";
  }
  // Reached only by a value that no case names; the caller then adds nothing for it.
  return "";
}

Lines who_you_write_as(const brief::Brief& b) {
  // A brief without an author is the org's own. This line is always given, so such a brief yields
  // at least one section and the intro with it.
  if (!b.author) return {"The org itself, on its own channel: write as \"we\"."};
  const auto& author = *b.author;
  Lines lines;
  if (author.role) lines.push_back("Their role: " + *author.role);
  if (!author.expertise.empty()) lines.push_back("What they know best: " + joined(author.expertise, ", "));
  if (!author.goals.empty()) {
    lines.push_back("Why they post: " + joined(author.goals, ", ", [](std::string& out, core::strategy::member::Aim aim) {
                      out.append(aim_words(aim));
                    }));
  }
  if (!author.facts.empty()) {
    lines.emplace_back("Facts about them you may state, besides their material's:");
    for (const auto& fact : author.facts) {
      std::string line = "- " + fact.text;
      if (fact.source) line.append(" (").append(*fact.source).append(")");
      lines.push_back(std::move(line));
    }
  }
  // Must come before the opening line is inserted. An author who has set nothing used here, such
  // as one with instructions alone, gets no section instead of a lone "write as "I"" line.
  if (lines.empty()) return lines;
  // Any task other than member_post takes the second wording.
  std::string_view place = b.task == brief::Task::member_post ? "on their own channel" : "on a lead's post";
  // Put in front last, since whether it is wanted depends on the lines already gathered.
  lines.insert(lines.begin(), std::string("The user, ").append(place).append(": write as \"I\"."));
  return lines;
}

Lines what_to_post_about(const brief::Brief& b) {
  Lines lines;
  for (const auto& pillar : b.pillars) {
    // Share, goal and about each attach their own punctuation, so any of them may be missing: a
    // share of 30 and an about give "- Hiring, 30% of posts: How we hire.", and a bare pillar is
    // just "- Payroll myths".
    std::string line = "- " + pillar.name;
    if (pillar.share) line.append(", ").append(std::to_string(*pillar.share)).append("% of posts");
    if (pillar.goal) line.append(", for ").append(core::json::to_word(*pillar.goal));
    if (pillar.about) line.append(": ").append(*pillar.about);
    if (!pillar.topics.empty()) line.append(" Topics: ").append(joined(pillar.topics, "; ")).append(".");
    lines.push_back(std::move(line));
  }
  return lines;
}

Lines how_it_sounds(const brief::Brief& b) {
  Lines lines;
  for (const auto& trait : b.voice.traits) {
    // A full trait reads "- warm, not gushing: "Glad this landed.""; the contrast and the example
    // are independent of each other.
    std::string line = "- " + trait.is;
    if (trait.is_not) line.append(", not ").append(*trait.is_not);
    if (trait.example) line.append(": ").append(in_quotes(*trait.example));
    lines.push_back(std::move(line));
  }
  // tone_words leaves out unset scales, so a tone with none set adds no line and cannot by itself
  // bring the section into the prompt.
  if (auto words = tone_words(b.voice.tone); !words.empty()) lines.push_back("Tone: " + joined(words, ", "));
  for (const auto& situation : b.voice.situations) lines.push_back("On " + situation.when + ": " + situation.how);
  return lines;
}

// These words are set between "Emoji: " and a full stop by words_and_form, so they end without
// one, unlike the whole sentences of links_line.
std::string_view emoji_words(style::Emoji emoji) {
  using enum style::Emoji;
  switch (emoji) {
    case never: return "none";
    case mirror: return "only if what you answer has some";
    case sparing: return "at most 2";
    case free: return "as you see fit";
  }
  return "";
}

std::string_view links_line(style::Links links) {
  using enum style::Links;
  switch (links) {
    case in_post: return "Links: in the post.";
    case first_comment: return "Links: in the first comment, never in the post.";
    case never: return "No links.";
  }
  return "";
}

// Each setting writes its own line or none, so a style with nothing set returns no lines and the
// section is left out.
Lines words_and_form(const brief::Brief& b) {
  const auto& s = b.style;
  Lines lines;
  for (const auto& language : s.languages) {
    std::string line = "In " + language.code;
    if (language.notes) line.append(" (").append(*language.notes).append(")");
    lines.push_back(std::move(line));
  }
  for (const auto& preference : s.prefer) {
    lines.push_back("Say " + in_quotes(preference.term) + ", not " +
                    joined(preference.instead_of, " or ",
                           [](std::string& out, const std::string& term) { out.append(in_quotes(term)); }) +
                    ".");
  }
  if (!s.avoid.empty()) lines.push_back("Never write: " + joined(s.avoid, ", "));
  if (s.emoji) lines.push_back(std::string("Emoji: ").append(emoji_words(*s.emoji)).append("."));
  if (s.hashtags) {
    auto most = std::to_string(*s.hashtags);
    // Zero is a ban and wins over the org's own tags, which are not named then. Above zero they
    // are listed first: 3 with payroll and hr gives "Hashtags: at most 3, these first: #payroll
    // #hr." Without a number, own tags alone write nothing.
    if (*s.hashtags == 0) {
      lines.emplace_back("No hashtags.");
    } else if (!s.own_hashtags.empty()) {
      lines.push_back("Hashtags: at most " + most + ", these first: " +
                      joined(s.own_hashtags, " ", [](std::string& out, const std::string& tag) {
                        out.append("#").append(tag);
                      }) +
                      ".");
    } else {
      lines.push_back("Hashtags: at most " + most + ".");
    }
  }
  if (s.links) lines.emplace_back(links_line(*s.links));
  // Compared with false, not negated: an unset value must stay silent, as true does.
  if (s.mentions == false) lines.emplace_back("No @-mentions.");
  if (s.length.comment) lines.push_back("A comment or reply: at most " + std::to_string(*s.length.comment) + " characters.");
  if (s.length.post) lines.push_back("A post: at most " + std::to_string(*s.length.post) + " characters.");
  if (s.spelling) lines.push_back(std::string("English spelling: ").append(core::json::to_word(*s.spelling)).append("."));
  if (s.formatting) lines.push_back("Layout: " + *s.formatting);
  return lines;
}

Lines examples(const brief::Brief& b) {
  Lines lines;
  for (const auto& example : b.examples) {
    std::string line = "- ";
    line.append(example.verdict == core::strategy::examples::Verdict::good ? "Done right" : "Done wrong");
    if (example.pillar_id) line.append(", for ").append(*example.pillar_id);
    line.append(": ");
    // The text wins when both are set. A ref is given by its id with the tool that reads it,
    // because its content is not in the prompt.
    if (example.text) {
      line.append(in_quotes(*example.text));
    } else if (example.ref_id) {
      line.append("the ref ").append(*example.ref_id).append(" (read it with get_ref)");
    }
    line.append(" Why: ").append(example.why);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Goals and channels share one list, goals first, with no line between them to mark the change.
Lines goals_and_channels(const brief::Brief& b) {
  Lines lines;
  for (const auto& goal : b.goals) {
    std::string line = "- " + goal.what;
    if (goal.measure) line.append(" (").append(*goal.measure).append(")");
    lines.push_back(std::move(line));
  }
  for (const auto& channel : b.channels) {
    // Cadence and notes are joined with ". ", so both give "- linkedin: 3 a week. No carousels",
    // and one alone has no separator.
    Lines set;
    if (channel.cadence) set.push_back(*channel.cadence);
    if (channel.notes) set.push_back(*channel.notes);
    lines.push_back("- " + channel.channel + ": " + joined(set, ". "));
  }
  return lines;
}

Lines instructions(const brief::Brief& b) {
  // The author is tested first, since reading instructions through an empty optional would be
  // undefined.
  if (!b.author || !b.author->instructions) return {};
  // One element holds the lead-in, a blank line and the user's text unchanged, line breaks
  // included. "The strategy above" holds only while this part stays last in the table.
  return {"The user wrote these for everything written for them; follow them within the strategy above:\n\n" +
          *b.author->instructions};
}

}  // namespace

std::string StrategyIntro::render() const { return titled("The strategy", writer::texts::strategy_intro); }

// titled puts the heading as "# " and a blank line before the body.
std::string StrategyPart::render() const { return titled(heading_, body_); }

std::vector<std::unique_ptr<Section>> strategy_sections(const brief::Brief& b) {
  using Part = Lines (*)(const brief::Brief&);
  // The order here is the order in the prompt. StrategyPart keeps a view of its heading, not a
  // copy, so headings must be text that outlives the sections, as these literals do.
  static constexpr std::array<std::pair<std::string_view, Part>, 8> parts = {{
      {"The org", &the_org},
      {"Who you write as", &who_you_write_as},
      {"What to post about", &what_to_post_about},
      {"How it sounds", &how_it_sounds},
      {"Words and form", &words_and_form},
      {"Examples", &examples},
      {"Goals and channels", &goals_and_channels},
      {"The user's instructions", &instructions},
  }};
  std::vector<std::unique_ptr<Section>> sections;
  for (const auto& [heading, part] : parts) {
    auto lines = part(b);
    if (!lines.empty()) sections.push_back(std::make_unique<StrategyPart>(heading, joined(lines, "\n")));
  }
  // Added after the parts have run, so that a brief with nothing to say returns an empty vector
  // and not a lone intro.
  if (!sections.empty()) sections.insert(sections.begin(), std::make_unique<StrategyIntro>());
  return sections;
}

std::vector<std::string> tone_words(const core::strategy::voice::Tone& tone) {
  struct Scale {
    // A reference into the caller's tone, valid because the scales do not outlive this call.
    const std::optional<std::int8_t>& value;
    std::string_view a;
    std::string_view b;
  };
  const std::array<Scale, 4> scales = {{
      {tone.serious, "serious", "funny"},
      {tone.formal, "formal", "casual"},
      {tone.respectful, "respectful", "irreverent"},
      {tone.matter_of_fact, "matter-of-fact", "enthusiastic"},
  }};
  std::vector<std::string> words;
  for (const auto& scale : scales) {
    // Unset differs from 0: unset gives no words, while 0 gives "neither formal nor casual".
    if (!scale.value) continue;
    int v = *scale.value;
    std::string word;
    // Positive values lean to `a`, negative to `b`, and everything beyond 1 or -1 is "very", so no
    // range check is needed: 5 reads the same as 2.
    if (v > 1) word.append("very ").append(scale.a);
    else if (v == 1) word.append(scale.a);
    else if (v == 0) word.append("neither ").append(scale.a).append(" nor ").append(scale.b);
    else if (v == -1) word.append(scale.b);
    else word.append("very ").append(scale.b);
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace quorvel::prompt
