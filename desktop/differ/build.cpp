/*
 * Runs one build from fetched data to grouped files. The build function gathers the snapshot,
 * repository and settings, writes the patches, then fills a Build that whole or in_passes reads
 * while asking. Both go through ask_checked, which parses each answer and hands it to an accept
 * callback that refuses it with a reason or turns it into groups or placements. The patches must
 * be on disk before the first question, since the question is given their folder. Failures travel
 * as values up to the returned Outcome.
 */
#include "differ/build.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <system_error>
#include <unordered_map>

#include "agent/question.hpp"
#include "core/json/codec.hpp"
#include "differ/answer.hpp"
#include "remote/diffs.hpp"
#include "remote/github.hpp"
#include "remote/settings.hpp"
#include "runtime/blocking.hpp"
#include "storage/descriptor.hpp"
#include "storage/file_system.hpp"

namespace quorvel::differ {
namespace {

using Json = nlohmann::ordered_json;
using core::diffs::File;
using core::diffs::Group;
using core::layers::Layer;

// What one build holds while its questions are asked.
struct Build {
  // Only a reference: the diff belongs to the build coroutine, whose frame must stay alive until
  // the questions are done.
  const core::diffs::Diff& diff;
  core::github::Repository repository;
  std::vector<File> files;
  std::vector<std::string> asked;  // the changed files that are not tests, in the snapshot's order
  // The settings common to all questions; ask_checked copies it and fills in prompt and schema for
  // each attempt.
  agent::question::Question question;
};

// Blocking file work answering its failure's text, empty when it did its work. Bound to a name before
// it is awaited: GCC 12 frees a temporary of a co_await expression twice.
using FileWork = std::function<std::string()>;

// Anything thrown on the way becomes a fixed sentence, so callers have a single test for failure:
// a text that isn't empty.
awaitable<std::string> on_pool(FileWork work) {
  try {
    auto failed = co_await runtime::run_blocking(std::move(work));
    co_return failed;
  } catch (...) {
    co_return std::string(sentences::background_failed);
  }
}

std::string system_error_text(const std::filesystem::path& path, int error) {
  return file_system::error_text(path, std::error_code(error, std::generic_category()));
}

// Writes the text as it came, nothing added, over any file of that name.
std::string write_patch(const std::filesystem::path& path, const std::string& text) {
  // O_TRUNC drops the content of an earlier file, and O_NOFOLLOW makes the open fail when the last
  // part of the path is a symbolic link, so the write can't land in the link's target.
  file_system::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd.is_open()) return system_error_text(path, errno);
  bool written = file_system::write_all(fd.get(), text);
  // Saved before close, which may overwrite errno.
  int error = errno;
  // A close can report a write error that came late, so it counts as a failure too. When the write
  // itself failed, that earlier error is the one reported.
  if (fd.close() != 0 && written) return system_error_text(path, errno);
  return written ? std::string() : system_error_text(path, error);
}

// Every patch under its patch file's name, one blocking task at a time; files written before an
// error stay.
awaitable<std::string> write_patches(const std::filesystem::path& folder, const std::vector<File>& files) {
  auto patches = folder / "patches";
  FileWork make = [patches] {
    std::error_code ec;
    std::filesystem::create_directories(patches, ec);
    return ec ? file_system::error_text(patches, ec) : std::string();
  };
  auto made = co_await on_pool(std::move(make));
  if (!made.empty()) co_return made;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Skipped files still use up their index. With patches on files 0 and 2 only, the names are
    // patch_name(0) and patch_name(2), the same ones collect_listed gives out.
    if (!files[i].patch) continue;
    auto path = folder / prompt::patch_name(i);
    // A pointer spares copying the patch into the task. It holds because the write is awaited
    // before the loop moves on, and files must stay unchanged until then.
    const std::string* text = &*files[i].patch;
    FileWork write = [path, text] { return write_patch(path, *text); };
    auto failed = co_await on_pool(std::move(write));
    if (!failed.empty()) co_return failed;
  }
  co_return std::string();
}

template <class Answer>
std::optional<std::string> unasked_path(const std::map<std::string, Answer>& files, const std::set<std::string>& asked) {
  // The map is sorted, so with several unasked paths the refusal names the first in byte order.
  for (const auto& [path, file] : files)
    if (!asked.contains(path)) return answer::backquoted(path) + " isn't one of the files given";
  return std::nullopt;
}

template <class Answer>
std::optional<std::string> unknown_layer(const std::map<std::string, Answer>& files, const std::vector<Layer>& layers) {
  for (const auto& [path, file] : files) {
    // No layer means Other, which needs no lookup.
    if (!file.layer) continue;
    const std::string& id = *file.layer;
    bool known = std::ranges::any_of(layers, [&](const Layer& l) { return l.id == id; });
    // This text reaches Claude in the follow-up, so it says what is allowed as well as what was
    // wrong.
    if (!known) return "there is no layer " + id + ": place files in the layers given, by id, or in Other (null)";
  }
  return std::nullopt;
}

std::set<std::string> set_of(const std::vector<std::string>& paths) { return {paths.begin(), paths.end()}; }

// A refusal of an answer, or what the answer gave once accepted.
template <class T>
using Accepted = core::Result<T>;

// The answer comes first, which is why callers take it with std::get<0> once they have ruled out
// Failed.
template <class T>
using Asked = std::variant<T, Failed>;

// Asks one question at most twice: the second time with the first refusal in a follow-up. A run
// that fails ends it at once, neither counted as a refusal nor asked again.
template <class Record, class T>
awaitable<Asked<T>> ask_checked(Build& build, const std::string& text, const Json& schema,
                                std::function<Accepted<T>(const Record&)> accept) {
  std::string refusal;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A fresh copy for each attempt, so nothing set for the first carries over into the second.
    auto question = build.question;
    // The follow-up is added to the full question, so the second prompt holds the whole task again
    // along with the reason for the refusal.
    question.prompt = attempt == 0 ? text : text + "\n\n" + prompt::follow_up(refusal);
    question.schema = schema;
    auto asked = co_await agent::question::ask(question);
    if (!asked.answer) co_return Failed{asked.answer.error().text()};
    auto read = core::json::read<Record>(asked.answer.value());
    // A wrong shape uses up an attempt just as a refusal by accept does: one of each ends the
    // asking.
    if (!read) {
      refusal = "it isn't shaped as asked (" + read.error().message + ")";
      continue;
    }
    auto accepted = accept(read.value());
    if (accepted) co_return std::move(accepted).value();
    refusal = accepted.error().message;
  }
  // Only the second refusal is told, since it has overwritten the first.
  co_return Failed{std::string(sentences::refused_twice) + refusal};
}

awaitable<Outcome> whole(Build& build, progress::Reporter& reporter) {
  reporter.set_step("Ordering the files");
  const auto& layers = build.diff.layers;
  auto text = prompt::whole_question(build.repository, layers, collect_listed(build.files, build.asked));
  auto schema = answer::answer_schema(build.asked, answer::whole_file_schema(layers));
  auto asked = set_of(build.asked);
  // The callback captures by reference and runs while this coroutine waits in ask_checked, so
  // layers, asked and build must live in this frame or outlast it.
  std::function<Accepted<std::vector<Group>>(const answer::KeyedWhole&)> accept =
      [&](const answer::KeyedWhole& given) -> Accepted<std::vector<Group>> {
    if (auto refused = unasked_path(given.files, asked)) return core::fail(*refused);
    // Must come before the grouping: a file with an unknown id would match none of the layer_files
    // calls below and drop out without a word.
    if (auto refused = unknown_layer(given.files, layers)) return core::fail(*refused);
    std::vector<Group> groups;
    // Groups follow the diff's layer order, whatever order the answer used, with Other last. A
    // layer that got no file adds no group.
    for (const auto& layer : layers)
      if (auto group = answer::layer_files(layer.id, build.asked, given)) groups.push_back(std::move(*group));
    if (auto other = answer::layer_files(std::nullopt, build.asked, given)) groups.push_back(std::move(*other));
    QV_CHECK(core::diffs::check(groups, layers, build.asked));
    return groups;
  };
  auto answered = co_await ask_checked(build, text, schema, std::move(accept));
  if (auto* failed = std::get_if<Failed>(&answered)) co_return std::move(*failed);
  co_return Built{std::move(std::get<0>(answered))};
}

std::string layer_name(const std::vector<Layer>& layers, const std::string& id) {
  for (const auto& layer : layers)
    if (layer.id == id) return layer.name;
  // Falls back to the id, so the question still has something to call the layer.
  return id;
}

// Works in two stages: the placing passes put files in layers, then the ordering passes number the
// files within a layer. A pass that fails ends the build, and the results of earlier passes are
// dropped.
awaitable<Outcome> in_passes(Build& build, progress::Reporter& reporter) {
  const auto& layers = build.diff.layers;
  auto placing = prompt::passes(build.asked, prompt::placing_limit);
  std::vector<prompt::Placement> placements;
  for (std::size_t k = 0; k < placing.size(); ++k) {
    const auto& paths = placing[k];
    // Counts passes, not files: the first of three reads "Placing files 1 of 3".
    reporter.set_step("Placing files " + std::to_string(k + 1) + " of " + std::to_string(placing.size()));
    auto text = prompt::placing_question(build.repository, layers, collect_listed(build.files, paths));
    auto schema = answer::answer_schema(paths, answer::placing_file_schema(layers));
    // Holds this pass's paths only, so an answer naming a file from another pass is refused.
    auto asked = set_of(paths);
    std::function<Accepted<std::vector<prompt::Placement>>(const answer::KeyedPlace&)> accept =
        [&](const answer::KeyedPlace& given) -> Accepted<std::vector<prompt::Placement>> {
      if (auto refused = unasked_path(given.files, asked)) return core::fail(*refused);
      if (auto refused = unknown_layer(given.files, layers)) return core::fail(*refused);
      // Refuses an answer that leaves a path out, so each accepted pass places all its files.
      return answer::placed(paths, given);
    };
    auto answered = co_await ask_checked(build, text, schema, std::move(accept));
    if (auto* failed = std::get_if<Failed>(&answered)) co_return std::move(*failed);
    auto& placed = std::get<0>(answered);
    placements.insert(placements.end(), std::make_move_iterator(placed.begin()), std::make_move_iterator(placed.end()));
  }

  std::vector<Group> groups;
  // Needs the placements of all the placing passes, since files of one layer may have been placed
  // in different ones.
  for (const auto& pass : prompt::ordering_passes(layers, placements)) {
    // Stays empty for Other, which has no id to look up; the question is told so by the missing
    // name.
    std::optional<std::string> name;
    if (pass.layer) name = layer_name(layers, *pass.layer);
    reporter.set_step("Ordering " + (name ? *name : std::string("Other")));
    auto text = prompt::ordering_question(build.repository, collect_listed(build.files, pass.paths), name);
    auto schema = answer::answer_schema(pass.paths, answer::ordering_file_schema());
    auto asked = set_of(pass.paths);
    std::function<Accepted<Group>(const answer::KeyedOrdered&)> accept =
        [&](const answer::KeyedOrdered& given) -> Accepted<Group> {
      if (auto refused = unasked_path(given.files, asked)) return core::fail(*refused);
      // The order numbers mean something only within this pass, so they are used up here, before
      // passes are joined.
      Group group{pass.layer, answer::in_reading_order(answer::ordered(pass.paths, given))};
      // The check takes a list of groups, so this one is wrapped in a list of its own.
      const std::vector<Group> one{group};
      QV_CHECK(core::diffs::check(one, layers, pass.paths));
      return group;
    };
    auto answered = co_await ask_checked(build, text, schema, std::move(accept));
    if (auto* failed = std::get_if<Failed>(&answered)) co_return std::move(*failed);
    auto& group = std::get<0>(answered);
    // A later pass of the same layer carries on its group.
    if (!groups.empty() && groups.back().layer == group.layer) {
      auto& files = groups.back().files;
      files.insert(files.end(), std::make_move_iterator(group.files.begin()), std::make_move_iterator(group.files.end()));
    } else {
      groups.push_back(std::move(group));
    }
  }
  co_return Built{std::move(groups)};
}

}  // namespace

std::vector<prompt::Listed> collect_listed(const std::vector<File>& files, const std::vector<std::string>& paths) {
  // The keys are views into the files' own paths, so files must not change while the map is in
  // use.
  std::unordered_map<std::string_view, std::size_t> first;
  first.reserve(files.size());
  // try_emplace leaves an existing entry alone, so a path that occurs twice keeps its first index.
  for (std::size_t i = 0; i < files.size(); ++i) first.try_emplace(files[i].path, i);
  std::vector<prompt::Listed> out;
  out.reserve(paths.size());
  for (const auto& path : paths) {
    auto found = first.find(path);
    if (found == first.end()) continue;
    const auto& file = files[found->second];
    std::optional<std::string> patch;
    // Named by the file's index in files, not its place in paths: asking only for the second file
    // gives patch_name(1). A file without a patch is still listed, with no name.
    if (file.patch) patch = prompt::patch_name(found->second);
    out.push_back({file.path, file.status, file.previous, std::move(patch), file.additions, file.deletions});
  }
  return out;
}

// Takes its arguments by value, so they live in the coroutine's frame across the waits. A lookup
// that fails ends as Failed, while one that succeeds without finding the diff or repository ends
// as Gone.
awaitable<Outcome> build(cloud::Scope scope, core::diffs::Diff diff, std::filesystem::path folder, progress::Sink sink) {
  auto snapshot = co_await remote::diffs::files(scope, diff.id);
  if (!snapshot) co_return Failed{snapshot.error().message};
  if (!snapshot.value()) co_return Gone{std::string(sentences::diff_gone)};

  auto repositories = co_await remote::github::repositories(scope);
  if (!repositories) co_return Failed{repositories.error().message};
  // Points into the fetched list, which must live until the repository is copied into the Build.
  const core::github::Repository* repository = nullptr;
  for (const auto& r : repositories.value())
    if (r.id == diff.repository_id) {
      repository = &r;
      break;
    }
  if (!repository) co_return Gone{std::string(sentences::repository_gone)};

  auto settings = co_await remote::settings::member_settings(scope);
  if (!settings) co_return Failed{settings.error().message};

  // A reference into the snapshot, emptied when the files are moved into the Build. Writing and
  // counting the patches therefore come before that move.
  auto& files = snapshot.value()->files;
  auto failed = co_await write_patches(folder, files);
  if (!failed.empty()) co_return Failed{std::string(sentences::patches_failed) + failed};

  // Counts files that have a patch, tests included, because those are the patch files written.
  std::uint64_t patches = 0;
  for (const auto& file : files) patches += file.patch ? 1 : 0;
  progress::Reporter reporter(diff.id, patches, std::move(sink));

  Build state{diff, *repository, std::move(files), {}, {}};
  // Tests are left out of the questions but stay in state.files, so the indexes still match the
  // patch files' names.
  for (const auto& file : state.files)
    if (!core::diffs::is_test(file.path)) state.asked.push_back(file.path);
  auto& question = state.question;
  question.system = prompt::system_prompt();
  question.folder = folder;
  question.tools = true;
  question.model = settings.value().model;
  question.effort = settings.value().effort;
  question.limits = agent::question::limits();
  // Holds the reporter by reference. The reporter is declared before state and so is destroyed
  // after it, along with the question that keeps this callback.
  question.on_message = [&reporter](const Json& line) { reporter.add_reads(progress::patches_read_by(line)); };

  // The limit itself still goes in one question, as does an empty list. Awaiting here, rather than
  // handing the awaitable on, keeps state and reporter alive while the questions run.
  if (state.asked.size() <= prompt::whole_limit) co_return co_await whole(state, reporter);
  co_return co_await in_passes(state, reporter);
}

}  // namespace quorvel::differ
