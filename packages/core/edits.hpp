#pragma once
// Long texts are changed the way a file is edited: each edit names a piece exactly as it reads and
// what goes in its place, and the answer lists the changes as hunks, never the whole text again.

#include <string>
#include <variant>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::edits {

struct Edit {
  std::string old_text;
  std::string new_text;
  bool all = false;

  static constexpr auto describe() {
    return json::record<Edit>(
               "One edit: `old` exactly as it reads in the text, put in place of by `new`. `old` must stand once, "
               "so that the edit can only mean one place (or every place, with `all`); empty, it writes the text "
               "when there is none.",
               json::field<&Edit::old_text>("old",
                                            "The piece of the text to change, exactly as it reads, spaces and line "
                                            "breaks included, with enough of the text around the change to stand "
                                            "only once. Empty only to write a text that is empty."),
               json::field<&Edit::new_text>("new", "What goes in its place; empty to take the piece out."),
               json::field<&Edit::all>("all", "Every place `old` stands, rather than its only one.").or_default())
        .closed();
  }
};
QV_JSON(Edit);

struct Same {
  std::string text;
  static constexpr auto describe() { return json::record<Same>("", json::field<&Same::text>("text")); }
};
struct Removed {
  std::string text;
  static constexpr auto describe() { return json::record<Removed>("", json::field<&Removed::text>("text")); }
};
struct Added {
  std::string text;
  static constexpr auto describe() { return json::record<Added>("", json::field<&Added::text>("text")); }
};

// The text of a line never holds the line feed that ends it.
struct Line : std::variant<Same, Removed, Added> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Line>("kind", "A line of a hunk: around the change, taken out, or put in.",
                              json::kind<Same>("same"), json::kind<Removed>("removed"), json::kind<Added>("added"));
  }
};
QV_JSON(Line);

struct Hunk {
  json::usize line = 0;
  std::vector<Line> lines;

  static constexpr auto describe() {
    return json::record<Hunk>(
        "A change as the panel shows it: the line it starts at (counted from 1, in the text before the change), "
        "and its lines, in order.",
        json::field<&Hunk::line>("line"), json::field<&Hunk::lines>("lines"));
  }
};
QV_JSON(Hunk);

struct Edited {
  std::vector<Hunk> hunks;

  static constexpr auto describe() {
    return json::record<Edited>(
        "What an agent's edit tool answers: the changes it made, as the panel shows them, never the text again.",
        json::field<&Edited::hunks>("hunks"));
  }
};
QV_JSON(Edited);

struct Applied {
  std::string text;
  std::vector<Hunk> hunks;  // by line, ascending; those of one line in the order they were made
};

// Makes the edits in turn, each on the text the ones before it left. The first edit that fails ends
// it with its sentence, and nothing of the edits before it is kept.
Result<Applied> hunks(std::string text, const std::vector<Edit>& edits);

}  // namespace quorvel::core::edits
