#pragma once
// The writing brief in plain words for the system prompt: "The strategy" and then one section per
// part of the brief that has something to say, each part a list of lines.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agent/prompt.hpp"
#include "core/strategy/brief.hpp"

namespace quorvel::prompt {

// "The strategy": why everything written follows what comes after it.
class StrategyIntro final : public Section {
 public:
  std::string render() const override;
};

class StrategyPart final : public Section {
 public:
  StrategyPart(std::string_view heading, std::string body) : heading_(heading), body_(std::move(body)) {}
  std::string render() const override;

 private:
  std::string_view heading_;
  std::string body_;
};

// Empty when the brief says nothing beyond its task; else StrategyIntro first, then the parts that
// have at least one line, in their fixed order.
std::vector<std::unique_ptr<Section>> strategy_sections(const core::strategy::brief::Brief& brief);

// The words of the tone scales that are set, in the order serious, formal, respectful, matter-of-fact.
std::vector<std::string> tone_words(const core::strategy::voice::Tone& tone);

}  // namespace quorvel::prompt
