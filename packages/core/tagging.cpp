/*
 * Checks new lead and company tags, and turns a request to change tags from names into ids. A
 * request first passes through tag_change, which settles whether it sets or edits, and then
 * through tag_ids_of, which resolves its lists against the tags that exist. The matching and the
 * name rules come from tags.cpp; the sentences here add the subject's word.
 */
#include "core/tagging.hpp"

#include <algorithm>

#include "core/json/codec.hpp"
#include "core/tags.hpp"
#include "core/texts.hpp"

namespace quorvel::core::tagging {

QV_JSON_DEFINE(Subject)
QV_JSON_DEFINE(SubjectTag)
QV_JSON_DEFINE(SubjectTags)
QV_JSON_DEFINE(Retagged)

Result<void> check_tag(Subject subject, std::string_view name, std::string_view description) {
  // The name is checked first, so a tag with both texts blank is told about its name.
  QV_CHECK(tags::check_name(name));
  if (trim(description).empty())
    return fail(subject == Subject::lead ? "a tag needs a description: what a lead must be to get it"
                                         : "a tag needs a description: what a company must be to get it");
  return {};
}

namespace {

std::string both_added_and_removed(std::string_view name) {
  return "\"" + std::string(name) + "\" is both added and removed";
}

}  // namespace

Result<TagChange> tag_change(std::optional<std::vector<std::string>> set, std::vector<std::string> add,
                             std::vector<std::string> remove) {
  if (set) {
    // What counts is that `set` was given, not that it holds anything: an empty set beside one tag
    // to add is refused too.
    if (!add.empty() || !remove.empty()) return fail("give either the tags to set, or those to add and remove, not both");
    return TagChange{TagChange::Set{std::move(*set)}};
  }
  if (add.empty() && remove.empty()) return fail("name the tags to add or remove, or those to set");
  // Names are compared byte for byte here, as the existing tags aren't known yet. "Champion" and
  // "champion" pass, and tag_ids_of catches them once both have become one id.
  for (const auto& name : add)
    if (std::ranges::find(remove, name) != remove.end()) return fail(both_added_and_removed(name));
  return TagChange{TagChange::Edit{std::move(add), std::move(remove)}};
}

Result<std::vector<std::string>> tag_ids_by_name(Subject subject, std::span<const SubjectTag> tags,
                                                 std::span<const std::string> names) {
  const auto tag_names = tags::names_of(tags);
  auto matched = tags::match_names(tag_names, names);
  // One unknown name fails the whole list, so no caller gets a partial list of ids.
  if (matched.unmatched.empty()) return matched.ids_in(tags);

  std::string word(word_of(subject));
  std::string tail = tags.empty() ? "the org has no " + word + " tags"
                                  : "the " + word + " tags are " + tags::quoted_names(tag_names);
  return fail("no " + word + " tag named " + tags::quoted_names(matched.unmatched) + "; " + tail);
}

Result<TagChange> tag_ids_of(Subject subject, std::span<const SubjectTag> tags, const TagChange& names) {
  if (const auto* set = std::get_if<TagChange::Set>(&names.form)) {
    QV_TRY(auto ids, tag_ids_by_name(subject, tags, set->set));
    return TagChange{TagChange::Set{std::move(ids)}};
  }
  const auto& edit = std::get<TagChange::Edit>(names.form);
  // Success gives one id per name in the same order, so add[i] is the id of edit.add[i]. The
  // refusal below relies on this to quote the name as the caller wrote it.
  QV_TRY(auto add, tag_ids_by_name(subject, tags, edit.add));
  QV_TRY(auto remove, tag_ids_by_name(subject, tags, edit.remove));
  // Sending one id on both sides would leave what the tag ends up as to the server's order of steps.
  for (std::size_t i = 0; i < add.size(); ++i)
    if (std::ranges::find(remove, add[i]) != remove.end()) return fail(both_added_and_removed(edit.add[i]));
  return TagChange{TagChange::Edit{std::move(add), std::move(remove)}};
}

}  // namespace quorvel::core::tagging
