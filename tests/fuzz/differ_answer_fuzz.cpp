// The diff worker's reading of Claude's answers, for a fixed diff of two layers and four changed
// files (one a test): an answer text read as each of the three questions' records, and what the
// worker makes of it. A group names asked paths only, an accepted whole answer places every file
// that is not a test once, a placing answer gives each asked path its layer in the pass's order,
// and the reading order of an ordering answer holds the files it answered, each once.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/diffs.hpp"
#include "core/json/codec.hpp"
#include "differ/answer.hpp"
#include "differ/prompt.hpp"
#include "target.hpp"

using quorvel::fuzz::broken;
namespace answer = quorvel::differ::answer;
namespace diffs = quorvel::core::diffs;
namespace json = quorvel::core::json;

namespace {

const std::vector<quorvel::core::layers::Layer> layers{{"api", "API", "The server."}, {"ui", "UI", "The page."}};
const std::vector<std::string> paths{"src/b.cpp", "src/a.cpp", "web/view.ts", "tests/a_test.cpp"};

bool asked(const std::string& path) { return std::find(paths.begin(), paths.end(), path) != paths.end(); }

void whole(const json::Value& value) {
  auto given = json::read<answer::KeyedWhole>(value);
  if (!given) return;
  std::vector<diffs::Group> groups;
  for (const auto& layer : layers)
    if (auto group = answer::layer_files(layer.id, paths, *given)) groups.push_back(std::move(*group));
  if (auto other = answer::layer_files(std::nullopt, paths, *given)) groups.push_back(std::move(*other));
  std::map<std::string, int> placed;
  for (const auto& group : groups) {
    if (group.files.empty()) broken("a layer's group holds no file");
    for (const auto& file : group.files) {
      if (!asked(file.path)) broken("a group holds a file that was not asked");
      ++placed[file.path];
    }
  }
  if (!diffs::check(groups, layers, paths)) return;
  for (const auto& path : paths)
    if (!diffs::is_test(path) && placed[path] != 1) broken("an accepted answer leaves out or repeats a file");
}

void placing(const json::Value& value) {
  auto given = json::read<answer::KeyedPlace>(value);
  if (!given) return;
  auto placed = answer::placed(paths, *given);
  if (!placed) return;
  if (placed->size() != paths.size()) broken("a placing answer lost or added a file");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto& [path, layer] = (*placed)[i];
    if (path != paths[i]) broken("a placing answer's files are out of the pass's order");
    if (layer != given->files.at(path).layer) broken("a placing answer moved a file to another layer");
  }
  for (const auto& pass : quorvel::differ::prompt::ordering_passes(layers, *placed))
    for (const auto& path : pass.paths)
      if (!asked(path)) broken("an ordering pass holds a file that was not placed");
}

void ordering(const json::Value& value) {
  auto given = json::read<answer::KeyedOrdered>(value);
  if (!given) return;
  auto entries = answer::ordered(paths, *given);
  std::vector<std::string> answered;
  for (const auto& entry : entries) {
    if (!asked(entry.path) || entry.position >= paths.size() || paths[entry.position] != entry.path)
      broken("an ordering answer's entry names another place than its file's");
    answered.push_back(entry.path);
  }
  std::vector<std::string> read;
  for (const auto& file : answer::in_reading_order(entries)) read.push_back(file.path);
  std::sort(answered.begin(), answered.end());
  std::sort(read.begin(), read.end());
  if (read != answered) broken("the reading order lost or repeated a file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = json::parse_strict(quorvel::fuzz::text_of(data, size));
  if (!value) return 0;
  whole(*value);
  placing(*value);
  ordering(*value);
  return 0;
}
