/*
 * Turns settings, ideas, posts, leads, assets, members, channels and strategy parts into
 * candidates that a chat message can reference. Text is made readable on the way: ideas lose their
 * Markdown marks and library links, and field names in camel case become words. Settings, channels
 * and strategy parts are also filtered by the query here, while the other converters take a single
 * item and leave the filtering to their caller. The functions keep no state, and lists come out in
 * the order they went in.
 */
#include "state/referable.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "core/messages.hpp"
#include "core/texts.hpp"

namespace quorvel::state::referable {

namespace {

using json = nlohmann::ordered_json;

// The root locale keeps the result independent of the machine's language; Turkish rules would turn
// "I" into a dotless i. One character can become several, as "İ" becomes i and a combining dot.
std::string lower_of(UChar32 c) {
  std::string out;
  icu::UnicodeString(c).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string upper_of(UChar32 c) {
  std::string out;
  icu::UnicodeString(c).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool is_heading_marker(std::string_view word) {
  return !word.empty() && word.size() <= 6 && word.find_first_not_of('#') == std::string_view::npos;
}

// Needs a digit before the dot, so "12." passes while "." and "12)" don't.
bool is_number_marker(std::string_view word) {
  return word.size() >= 2 && word.back() == '.' &&
         word.substr(0, word.size() - 1).find_first_not_of("0123456789") == std::string_view::npos;
}

// Leading Unicode White_Space removed.
std::string_view trim_start(std::string_view text) {
  // Relies on trim returning a view into the same buffer, so that the distance between the two
  // starts is the length of the leading white space. For blank text the pointer of the empty
  // result is not used, and the answer is the empty end of the text.
  auto trimmed = core::trim(text);
  return text.substr(trimmed.empty() ? text.size() : std::size_t(trimmed.data() - text.data()));
}

}  // namespace

std::optional<std::string_view> setting_label(std::string_view id) {
  for (const auto& setting : setting_table)
    if (setting.id == id) return setting.label;
  return std::nullopt;
}

bool holds_every_word(std::string_view text, std::string_view query) {
  auto words = core::split_words(query);
  if (words.empty()) return true;
  auto lowered = core::lowered(text);
  // Words may match in any order and may overlap, but a single missing one rejects the text.
  for (auto word : words)
    if (lowered.find(core::lowered(word)) == std::string::npos) return false;
  return true;
}

std::string plain_line(std::string_view given) {
  std::string line(given);
  // Library images and links go, each from its "[" (and a "!" before it) through its ")"; one that
  // cannot be closed stops the removal, keeping itself and all after it.
  for (;;) {
    auto target = line.find("](asset:");
    if (target == std::string::npos) break;
    auto open = line.rfind('[', target);
    // 8 is the length of "](asset:", so the search for ")" begins at the id.
    auto close = line.find(')', target + 8);
    if (open == std::string::npos || close == std::string::npos) break;
    if (open > 0 && line[open - 1] == '!') --open;
    line.erase(open, close + 1 - open);
  }
  // Comes after the links are gone, so that a marker behind an image is still found:
  // "![x](asset:1) # Plan" is " # Plan" by now and ends as "Plan".
  auto rest = trim_start(line);
  if (auto space = rest.find(' '); space != std::string_view::npos) {
    auto marker = rest.substr(0, space);
    bool one_mark = marker.size() == 1 && std::string_view("*+->").find(marker[0]) != std::string_view::npos;
    // The marker is judged without its space, but that space has to be there, so "#word" stays as
    // it is. `rest` is a view into `line`, which is why a new string is built from it before
    // `line` is replaced.
    if (is_heading_marker(marker) || one_mark || is_number_marker(marker))
      line = std::string(trim_start(rest.substr(space + 1)));
  }
  // Searching on from the same position catches a pair that moved up after an erase: "****"
  // disappears whole and "***" leaves one star.
  for (auto bold = line.find("**"); bold != std::string::npos; bold = line.find("**", bold)) line.erase(bold, 2);
  return line;
}

std::string idea_title(std::string_view body) {
  std::string plain;
  for (std::size_t at = 0;;) {
    // Lines are cleaned one by one because a marker is recognised only at the start of a line. The
    // breaks are put back so that title_of still sees separate lines.
    auto end = body.find('\n', at);
    plain += plain_line(body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    plain += '\n';
    at = end + 1;
  }
  auto title = core::messages::title_of(plain);
  return title.empty() ? "Untitled idea" : title;
}

std::string label(std::string_view name) {
  std::string out;
  const auto size = static_cast<std::int32_t>(name.size());
  for (std::int32_t at = 0; at < size;) {
    std::int32_t start = at;
    UChar32 c;
    // Moves `at` past one character and makes c negative for malformed UTF-8, which then fails
    // both upper-case tests and is copied byte for byte.
    U8_NEXT(name.data(), at, size, c);
    bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_isUUppercase(c));
    if (upper) {
      out += ' ';
      out += lower_of(c);
    } else {
      out.append(name.substr(std::size_t(start), std::size_t(at - start)));
    }
  }
  const auto out_size = static_cast<std::int32_t>(out.size());
  if (out_size == 0) return out;
  std::int32_t first_end = 0;
  UChar32 first;
  U8_NEXT(out.data(), first_end, out_size, first);
  // A malformed start is left alone, since there is no character to raise.
  if (first < 0) return out;
  return upper_of(first) + out.substr(std::size_t(first_end));
}

std::string strategy_title(std::string_view id) {
  if (id == "strategy") return "The strategy";
  std::string title;
  for (std::size_t at = 0;;) {
    // The last piece has no dot and ends the loop before another separator is added, so
    // "voice.tone" gets one separator and "voice" none.
    auto dot = id.find('.', at);
    title += label(id.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
    if (dot == std::string_view::npos) break;
    title += " › ";
    at = dot + 1;
  }
  return title;
}

std::string own_strategy_title(std::string_view id) {
  if (id == "strategy") return "My strategy";
  return "My strategy › " + strategy_title(id);
}

std::vector<StrategyEntry> strategy_entries(const json& document) {
  std::vector<StrategyEntry> entries{{"strategy", "The strategy"}};
  if (!document.is_object()) return entries;
  for (const auto& [section, value] : document.items()) {
    entries.push_back({section, strategy_title(section)});
    // Goes one level down only: a list or text section has no field entries, and a field that is
    // itself an object is listed without its contents.
    if (!value.is_object()) continue;
    for (const auto& [field, inner] : value.items()) {
      auto id = section + "." + field;
      // Made before the push, because the id is moved from there and a title computed after that
      // move would read an emptied string.
      auto title = strategy_title(id);
      entries.push_back({std::move(id), std::move(title)});
    }
  }
  return entries;
}

std::string own_strategy_id(std::string_view id) {
  if (id == "strategy") return std::string(own_strategy_prefix);
  return std::string(own_strategy_prefix) + "/" + std::string(id);
}

std::string member_strategy_id(std::string_view user_id) {
  return std::string(member_strategy_prefix) + std::string(user_id);
}

namespace {

using core::messages::AttachmentKind;

// An enumeration's word, as its JSON form writes it.
template <class E>
std::string word_of(E value) {
  return std::string(core::json::to_word(value));
}

}  // namespace

std::vector<Found> settings(std::string_view query) {
  std::vector<Found> found;
  for (const auto& setting : setting_table)
    if (holds_every_word(setting.label, query))
      found.push_back({AttachmentKind::setting, std::string(setting.id), std::string(setting.label), "Setting"});
  return found;
}

std::string_view status_label(core::publications::Status status) {
  using enum core::publications::Status;
  switch (status) {
    case draft: return "Draft";
    case scheduled: return "Scheduled";
    case pending:
    case processing: return "Going out";
    case published: return "Published";
    case partially_published: return "Partly published";
    case failed: return "Failed";
  }
  // Reached only by a value that matches no case above.
  return "";
}

Found from_idea(const core::ideas::Idea& idea) {
  std::string tags;
  for (const auto& tag : idea.tags) tags += (tags.empty() ? "" : ", ") + tag.name;
  std::optional<std::string> detail;
  // Without tags the detail stays absent instead of becoming an empty text.
  if (!tags.empty()) detail = std::move(tags);
  return {AttachmentKind::idea, idea.id, idea_title(idea.body), std::move(detail)};
}

Found from_listed(const core::publications::Listed& publication) {
  auto title = core::messages::title_of(publication.content);
  if (title.empty()) title = "Untitled post";
  return {AttachmentKind::publication, publication.id, std::move(title), std::string(status_label(publication.status))};
}

Found from_lead(const core::leads::Lead& lead) {
  return {AttachmentKind::lead, lead.id, lead.name.value_or(lead.linkedin_url), lead.headline};
}

Found from_asset(const core::assets::Asset& asset) {
  return {AttachmentKind::asset, asset.id, asset.name, word_of(asset.purpose)};
}

Found from_member(const core::account::Member& member) {
  return {AttachmentKind::member, member.user_id, member.email, word_of(member.role)};
}

std::vector<Found> from_channels(const std::vector<core::channels::Channel>& channels, std::string_view query) {
  std::vector<Found> found;
  for (const auto& channel : channels) {
    // The display name wins, then the username, then the platform id, so a title is found even for
    // a channel with neither name.
    auto title = channel.display_name ? *channel.display_name : channel.username.value_or(channel.platform_id);
    // The platform id is searched along with the title. The space between them keeps a query word,
    // which holds no white space, from matching across the two.
    if (!holds_every_word(title + " " + channel.platform_id, query)) continue;
    found.push_back({AttachmentKind::channel, channel.platform_id, std::move(title), word_of(channel.platform)});
  }
  return found;
}

std::vector<Found> strategy_items(const std::vector<StrategyEntry>& organisation, const std::vector<StrategyEntry>& own,
                                  const std::vector<core::account::Member>& members, std::string_view account_id,
                                  std::string_view query) {
  std::vector<Found> found;
  // Matches the title as shown, so "my voice" finds "My strategy › Voice" but not the
  // organisation's "Voice".
  auto keep = [&](std::string id, std::string title) {
    if (holds_every_word(title, query))
      found.push_back({AttachmentKind::strategy, std::move(id), std::move(title), "Strategy"});
  };
  for (const auto& entry : organisation) keep(entry.id, entry.title);
  for (const auto& entry : own) keep(own_strategy_id(entry.id), own_strategy_title(entry.id));
  // The signed-in user is passed over because the entries of the own strategy already stand for
  // that document.
  for (const auto& member : members)
    if (member.user_id != account_id) keep(member_strategy_id(member.user_id), member.email + "'s strategy");
  return found;
}

}  // namespace quorvel::state::referable
