#pragma once
// What every prompt of the application is made of: sections rendered in order and joined with a
// blank line, and texts cut to a length the model reads at a glance.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::prompt {

// One section of a prompt. A section reads what it shows (fixed text, or records its owner keeps
// for the time of one prompt) and rendering never changes it.
class Section {
 public:
  virtual ~Section() = default;
  virtual std::string render() const = 0;
};

// A fixed text: with a heading, "# ", the heading, a blank line and the body; without, the body.
class Fixed final : public Section {
 public:
  explicit Fixed(std::string_view body) : body_(body) {}
  Fixed(std::string_view heading, std::string_view body) : heading_(heading), body_(body) {}
  std::string render() const override;

 private:
  std::string_view heading_;
  std::string_view body_;
};

// "# ", the heading, a blank line and the body.
std::string titled(std::string_view heading, std::string_view body);
// A section made from data: titled, its body less one trailing line break when it ends with one.
std::string titled_data(std::string_view heading, std::string_view body);

// The sections' texts in order with "\n\n" between two of them, nothing before or after.
std::string join_sections(std::span<const Section* const> sections);
std::string join_sections(std::initializer_list<const Section*> sections);

inline constexpr std::size_t shorten_at = 300;

// The text whole when it holds at most 300 characters (Unicode scalar values), else its first 300
// and "…"; the cut falls between characters.
std::string shorten(std::string_view text);

}  // namespace quorvel::prompt
