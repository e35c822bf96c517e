#pragma once
// A streaming XML reader for Office parts, on expat: events in document order, no tree. Empty
// elements are reported as a start and an end; text is not trimmed and may come in pieces; the five
// predefined references and numbered characters become text. CDATA sections, comments, the
// document type and processing instructions are skipped; a document that declares an entity is
// refused, so nothing is ever expanded or fetched. Attribute values are handed over with their
// references replaced. Names and texts handed to the events last only for the call.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace quorvel::office::xml {

// The part of a name after its first ":", or the whole name ("w:t", "a:t" and "t" are all "t").
std::string_view local_name(std::string_view name);

struct Tag {
  std::string_view local;
  std::vector<std::pair<std::string_view, std::string_view>> attributes;  // exact names, values read

  // The first attribute of exactly that name (a prefix is part of the name).
  std::optional<std::string_view> attribute(std::string_view name) const;
};

class Events {
 public:
  virtual ~Events() = default;
  virtual void start(const Tag& tag) = 0;
  virtual void end(std::string_view local) = 0;
  virtual void text(std::string_view text) = 0;
};

// Reads the whole text (a UTF-8 byte-order mark at its start is passed by), feeding events as it
// goes. A failure is the reader's description of the first fault, with its byte offset.
core::Result<void> read(std::string_view text, Events& events);

}  // namespace quorvel::office::xml
