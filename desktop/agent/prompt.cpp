/*
 * Builds prompt text from sections: each renders itself, and the results are joined in order.
 */
#include "agent/prompt.hpp"

#include "core/texts.hpp"

namespace quorvel::prompt {

std::string Fixed::render() const { return heading_.empty() ? std::string(body_) : titled(heading_, body_); }

std::string titled(std::string_view heading, std::string_view body) {
  std::string out;
  // The 4 counts "# " and two line breaks: "Role" with "Hi" takes 4 + 2 + 4 = 10 bytes.
  out.reserve(heading.size() + body.size() + 4);
  out.append("# ").append(heading).append("\n\n").append(body);
  return out;
}

std::string titled_data(std::string_view heading, std::string_view body) {
  if (body.ends_with('\n')) body.remove_suffix(1);
  return titled(heading, body);
}

std::string join_sections(std::span<const Section* const> sections) {
  std::string out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Depends on position alone, so a section rendering to nothing still gets its separator.
    if (i > 0) out.append("\n\n");
    out.append(sections[i]->render());
  }
  return out;
}

std::string join_sections(std::initializer_list<const Section*> sections) {
  return join_sections(std::span<const Section* const>(sections.begin(), sections.size()));
}

std::string shorten(std::string_view text) {
  auto kept = core::take_chars(text, shorten_at);
  // Equal byte sizes mean nothing was cut, so exactly 300 characters get no "…".
  if (kept.size() == text.size()) return std::string(text);
  std::string out(kept);
  out.append("…");
  return out;
}

}  // namespace quorvel::prompt
