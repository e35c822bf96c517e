/*
 * Builds the texts a reading-order build sends and splits large file lists into passes. Each
 * question is a list of titled sections put together by joined: the repository, the layers where
 * they matter, the index of files, and the task. The system prompt holds the rules that don't
 * depend on the pull request. For a large one, placing_question comes first, ordering_passes
 * groups its placements by layer, and ordering_question asks about each group. Everything here
 * works on its arguments alone and keeps no state.
 */
#include "differ/prompt.hpp"

#include <array>
#include <cstdio>

#include "agent/prompt.hpp"
#include "core/diffs.hpp"

namespace quorvel::differ::prompt {
namespace {

using core::github::Repository;
using core::layers::Layer;

// The line breaks are part of the text. The prompt tests hold every line of the system prompt
// under 90 characters, so rewording a sentence here or in the rules below means wrapping it again
// by hand.
constexpr std::string_view opening =
    "You put a pull request's changed files in the order a teammate should read them, so that\n"
    "each change makes sense by the time the reader reaches it, and you say in one line why\n"
    "each file was created or changed. You never review the code: no verdicts, no suggestions,\n"
    "no praise, no worries. You only order it and explain it.";

constexpr std::string_view the_order =
    "The repository's layers are given in their order, from its base to its top, each with\n"
    "what belongs in it. Put each file in the one layer its change belongs to by that\n"
    "description, or in Other when it fits none (by its layer `null`). Tests are set apart and\n"
    "never given to you.\n"
    "\n"
    "Within a layer, number the files in the order to read them, 1 first, by how their changes\n"
    "build on each other: a file comes before the files whose changes use it. A helper comes\n"
    "before its callers, a type before what uses it, a schema before the code reading it, a\n"
    "module before the file that declares or exports it, and a route or export table last.\n"
    "Files whose changes don't touch each other keep their order in the index.\n"
    "\n"
    "Answer every file under its own path, as the index writes it: each one is asked for, and\n"
    "no other.";

// A function rather than a constant because the limit is written in from
// core::diffs::max_why_chars, which keeps the number in the prompt equal to the one in the code.
std::string why_each_changed() {
  return "For each file, one line of at most " + std::to_string(core::diffs::max_why_chars) +
         " characters on why it was created or changed.\n"
         "Say what its change does in this pull request, and for what: in the present tense,\n"
         "starting with a verb, naming what the reader will meet in its patch.\n"
         "\n"
         "- Good: \"Adds the `diffs` table, one row per build of a PR's files.\"\n"
         "- Good: \"Leases a diff to one desktop, fenced by its lease id.\"\n"
         "- Never: \"Looks good.\", \"Should validate the input.\", \"Updated file.\"";
}

constexpr std::string_view reading_the_changes =
    "The index lists each changed file with its path, how it changed, its lines added and\n"
    "removed, and the file holding its patch (a unified diff), relative to the folder you run\n"
    "in. Open the patches you need with Read; grep them when looking for a name. A file with\n"
    "no patch is binary, or too large for GitHub to show: place it by its path.";

constexpr std::string_view whole_task =
    "Answer every file of the index under its path: the layer it belongs in, by its id,\n"
    "or `null` for Other; its place in that layer's order, 1 first; and why it changed.";

// Asks for the layer alone, with no place and no reason: ordering_question asks for those two once
// the files of a layer are together.
constexpr std::string_view placing_task =
    "This pull request is large, so it is read in passes: this one only places files.\n"
    "Answer every file of the index under its path with the layer it belongs in, by its id,\n"
    "or `null` for Other, judging by its path and what the layers hold; open a patch only\n"
    "when its path can't tell.\n"
    "The files are ordered and explained after, layer by layer.";

// Renders already-made texts as sections, joined as every prompt is.
std::string joined(std::initializer_list<std::string> texts) {
  std::vector<::quorvel::prompt::Fixed> sections;
  sections.reserve(texts.size());
  for (const auto& text : texts) sections.emplace_back(text);
  // Pointers are taken in a second loop, when `sections` has reached its final size, because
  // growth of the vector would move its elements and leave earlier pointers dangling. They are
  // valid only until this function returns, so the joining happens here.
  std::vector<const ::quorvel::prompt::Section*> pointers;
  for (const auto& section : sections) pointers.push_back(&section);
  return ::quorvel::prompt::join_sections(pointers);
}

std::string repository_section(const Repository& repository) {
  std::string body = repository.owner + "/" + repository.name + ": " + repository.description + "\n\n";
  // An absent context and an empty one read the same to the model: both give the fixed sentence
  // below.
  if (repository.context && !repository.context->empty())
    body += *repository.context;
  else
    body += "(Nothing more is said of it.)";
  // The section's own line break after the context, dropped by titled_data; the context's stays.
  body += "\n";
  return ::quorvel::prompt::titled_data("The repository", body);
}

std::string layers_section(const std::vector<Layer>& layers) {
  std::string body;
  if (layers.empty()) body = "(It has none: place every file in Other.)";
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i > 0) body += "\n";
    // The id stands beside the name because answers refer to a layer by its id.
    body += "## " + layers[i].name + " (id `" + layers[i].id + "`)\n\n" + layers[i].description + "\n";
  }
  return ::quorvel::prompt::titled_data("Its layers, from its base to its top", body);
}

// One file as a list item, for example "- web/src/diff.tsx · renamed from web/src/old_diff.tsx ·
// +3 −2 · patches/0007.diff". The previous path appears only when there is one, and a file without
// a patch ends in "no patch", the case the system prompt tells the model to place by path.
std::string index_line(const Listed& entry) {
  std::string change = entry.status;
  if (entry.previous) change += " from " + *entry.previous;
  return "- " + entry.path + " \u00B7 " + change + " \u00B7 +" + std::to_string(entry.additions) + " \u2212" +
         std::to_string(entry.deletions) + " \u00B7 " + (entry.patch ? *entry.patch : std::string("no patch"));
}

std::string files_section(const std::vector<Listed>& entries) {
  std::string body;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) body += "\n";
    body += index_line(entries[i]);
  }
  if (entries.empty()) body = "(none)";
  return ::quorvel::prompt::titled_data("The changed files", body);
}

std::string task_section(std::string_view body) { return ::quorvel::prompt::titled("Your task", body); }

// The whole path before the last slash, so "a/src/f" and "b/src/f" lie in different folders, while
// top-level files share the empty one. The result is a view into `path` and must not outlive it.
std::string_view folder_of(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

}  // namespace

std::string patch_name(std::size_t position) {
  std::array<char, 32> digits{};
  // The width of 4 is a minimum: 7 gives "0007" and 10000 keeps its five digits. The buffer has
  // room for any 64-bit position, which takes at most 20.
  std::snprintf(digits.data(), digits.size(), "%04zu", position);
  return "patches/" + std::string(digits.data()) + ".diff";
}

std::string system_prompt() {
  return joined({std::string(opening), ::quorvel::prompt::titled("The order", the_order),
                 ::quorvel::prompt::titled("Why each changed", why_each_changed()),
                 ::quorvel::prompt::titled("Reading the changes", reading_the_changes)});
}

std::string whole_question(const Repository& repository, const std::vector<Layer>& layers,
                           const std::vector<Listed>& entries) {
  return joined({repository_section(repository), layers_section(layers), files_section(entries),
                 task_section(whole_task)});
}

std::string placing_question(const Repository& repository, const std::vector<Layer>& layers,
                             const std::vector<Listed>& entries) {
  return joined({repository_section(repository), layers_section(layers), files_section(entries),
                 task_section(placing_task)});
}

// Leaves out the layers, as the files are already placed. `layer` goes into the sentence as given,
// whereas Pass::layer holds an id, so a caller has to turn the id into the name first.
std::string ordering_question(const Repository& repository, const std::vector<Listed>& entries,
                              const std::optional<std::string>& layer) {
  std::string place = layer ? "the layer " + *layer : std::string("Other, as they fit no layer");
  std::string task = "This pull request is large, so it is read in passes: these files were placed in\n" + place +
                     ". Answer every one of them under its path with its place in the order to read\n"
                     "them, 1 first, and why it changed.";
  return joined({repository_section(repository), files_section(entries), task_section(task)});
}

// The reason is set in the middle of a sentence and a full stop is added after it, so it should
// come without one of its own.
std::string follow_up(std::string_view reason) {
  return ::quorvel::prompt::titled("Your last answer", "It was refused: " + std::string(reason) +
                                                           ". Answer again, the whole answer, fixing that.");
}

// Takes one run of neighbouring paths with the same folder at a time and never reorders: a folder
// that turns up again later starts a new run. With a limit of 300, 10 files of a/ followed by 400
// of b/ give passes of 10, 300 and 100. A limit of 0 would never end, since the cutting loop
// advances by it.
std::vector<std::vector<std::string>> passes(const std::vector<std::string>& paths, std::size_t limit) {
  std::vector<std::vector<std::string>> out;
  std::size_t at = 0;
  while (at < paths.size()) {
    auto folder = folder_of(paths[at]);
    // A run holds at least the path it starts at, so the outer loop moves forward on every turn.
    std::size_t end = at + 1;
    while (end < paths.size() && folder_of(paths[end]) == folder) ++end;
    std::size_t run = end - at;
    if (run > limit) {
      // A run too long for one pass is cut into passes of its own, the pass before left as it is.
      for (std::size_t from = at; from < end; from += limit)
        out.emplace_back(paths.begin() + static_cast<std::ptrdiff_t>(from),
                         paths.begin() + static_cast<std::ptrdiff_t>(std::min(end, from + limit)));
    } else if (!out.empty() && out.back().size() + run <= limit) {
      // The run fits whole into the last pass, which may be the remainder of a cut run: 301 files
      // of a/ and then 5 of b/ give 300 and 6.
      out.back().insert(out.back().end(), paths.begin() + static_cast<std::ptrdiff_t>(at),
                        paths.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
      out.emplace_back(paths.begin() + static_cast<std::ptrdiff_t>(at), paths.begin() + static_cast<std::ptrdiff_t>(end));
    }
    at = end;
  }
  return out;
}

// Goes through all placements once per layer, so passes follow the order of `layers` while the
// paths inside keep the order of `placed`. Every id in `placed` has to be among `layers`, because
// a path with any other id matches no call of add and lands in no pass.
std::vector<Pass> ordering_passes(const std::vector<Layer>& layers, const std::vector<Placement>& placed) {
  std::vector<Pass> out;
  auto add = [&](const std::optional<std::string>& layer) {
    std::vector<std::string> paths;
    for (const auto& [path, in] : placed)
      if (in == layer) paths.push_back(path);
    // An empty list of paths yields no passes, which is how a layer without files drops out.
    for (auto& pass : passes(paths, ordering_limit)) out.push_back({std::move(pass), layer});
  };
  for (const auto& layer : layers) add(layer.id);
  add(std::nullopt);
  return out;
}

}  // namespace quorvel::differ::prompt
