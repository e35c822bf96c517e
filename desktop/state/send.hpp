#pragma once
// What the agent is told of a sent message besides its text: each referenced thing as a passage (a
// heading, then its snapshot as pretty JSON in a fenced block), the page open in Chrome, the ids of
// the images and where the files were kept. The prompt is the agent's alone; the message keeps its
// own fields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/chats.hpp"
#include "core/messages.hpp"
#include "core/result.hpp"
#include "kept_pages/kept.hpp"
#include "uploads/files.hpp"

namespace quorvel::state {

inline constexpr std::size_t max_images = 10;  // a message's images

// One referenced thing for the agent, or "could not describe what you referenced: {}" when its JSON
// cannot be written.
quorvel::core::Result<std::string> describe_attachment(const core::messages::Attachment& attachment);

// A kept file's size as the prompt gives it: "{:.1} MB" from 1 MiB up, else whole KB (halves up, at
// least 1).
std::string size_text(std::int64_t bytes);

// Everything the prompt is made of, each part only when the message has it.
struct PromptParts {
  const core::chats::Message& message;               // as the server created it
  const std::optional<std::string>& proposal;        // describe_proposal's text
  const std::vector<std::string>& references;        // describe_attachment's passages, in order
  const page::KeptPage* page = nullptr;              // the page kept for the page tools
  const std::vector<uploads::KeptCopy>& files;       // the files kept for the agent, in order
};

// The message's text, then the proposal, the references, the page, the images and the files, each
// two parts apart by a blank line. A message of text alone gives its text unchanged.
std::string compose_prompt(const PromptParts& parts);

}  // namespace quorvel::state
