#pragma once
// The two texts Claude writes a proposal from: the system prompt (what it does and how, the
// strategy, what it may read) and the question (the lead, their past and the one activity to
// answer). Both are sections joined by prompt::join_sections; rendering reads the records the
// writer keeps for one write and never fails.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agent/prompt.hpp"
#include "agent/system_prompt.hpp"
#include "core/activities.hpp"
#include "core/media.hpp"
#include "core/notes.hpp"
#include "core/past.hpp"
#include "core/proposals.hpp"
#include "core/stages/stage.hpp"
#include "core/strategy/brief.hpp"
#include "skills/store.hpp"

namespace quorvel::prompt {

// What is answered, decided once per proposal: it chooses the form of "Answer this" and whether
// the answer is a reply's or a post's.
enum class Answering : std::uint8_t {
  reply,   // the lead's comment
  post,    // the lead's own post
  repost,  // another's post the lead reposted
};
Answering answering(core::proposals::Kind kind, const core::activities::Activity& activity);

// The UTC calendar day of a time in milliseconds, "%Y-%m-%d"; "an unknown date" without one.
std::string day(std::optional<std::int64_t> at);
// "- {day}, {what}: {text}" for one activity, the text shortened.
std::string activity_line(const core::activities::Activity& activity);
// What a post shows besides its text, and which of its pictures come after the question.
std::string media_line(const core::media::Media& media);
// What the lead's stage asks of the writing, after "Where they stand: ".
std::string_view stage_sentence(std::optional<core::stages::stage::Stage> stage);

class TheLead final : public Section {
 public:
  explicit TheLead(const core::activities::Activity& activity) : activity_(activity) {}
  std::string render() const override;

 private:
  const core::activities::Activity& activity_;
};

class Taught final : public Section {
 public:
  explicit Taught(std::span<const core::notes::Note> notes) : notes_(notes) {}
  std::string render() const override;

 private:
  std::span<const core::notes::Note> notes_;
};

class EarlierProposals final : public Section {
 public:
  explicit EarlierProposals(std::span<const core::past::Past> past) : past_(past) {}
  std::string render() const override;

 private:
  std::span<const core::past::Past> past_;
};

class RecentActivity final : public Section {
 public:
  explicit RecentActivity(std::span<const core::activities::Activity> recent) : recent_(recent) {}
  std::string render() const override;

 private:
  std::span<const core::activities::Activity> recent_;
};

// "Answer this" for the lead's own post.
class PostQuestion final : public Section {
 public:
  explicit PostQuestion(const core::activities::Activity& activity) : activity_(activity) {}
  std::string render() const override;

 private:
  const core::activities::Activity& activity_;
};

// "Answer this" for another's post the lead reposted: the lead's own words on it are not shown.
class RepostQuestion final : public Section {
 public:
  explicit RepostQuestion(const core::activities::Activity& activity) : activity_(activity) {}
  std::string render() const override;

 private:
  const core::activities::Activity& activity_;
};

// "Answer this" for the lead's comment, with the post it is on.
class ReplyQuestion final : public Section {
 public:
  explicit ReplyQuestion(const core::activities::Activity& activity) : activity_(activity) {}
  std::string render() const override;

 private:
  const core::activities::Activity& activity_;
};

}  // namespace quorvel::prompt

namespace quorvel::writer {

// The six fixed sections, the strategy's, then what the user keeps and the org's skills when there
// are any.
std::string system_prompt(const core::strategy::brief::Brief& brief, const assistant::KnowledgeView& knowledge,
                          const skills::RunSkills& skills);

struct QuestionInputs {
  const core::activities::Activity& activity;  // the one answered
  prompt::Answering answering;
  std::span<const core::notes::Note> notes;             // as the server lists them
  std::span<const core::past::Past> past;               // newest first, at most past_asked
  std::span<const core::activities::Activity> recent;  // the trimmed feed
};

std::string question(const QuestionInputs& inputs);

}  // namespace quorvel::writer
