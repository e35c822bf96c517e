/*
 * Holds four comparisons of posts as JSON records: WhatWorks has one list for each way of
 * grouping, all made of the same Group. The lists come already ordered, so the position of a group
 * is its rank and nothing here sorts them. describe() ties the members to their JSON names.
 */
#pragma once
// Which kinds of post work: the organisation's posts grouped four ways, each group the best first.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::insights::works {

struct Group {
  // Means something only with the list it stands in: a content tag may be named "document" just as
  // a format is.
  std::string key;
  std::uint32_t posts = 0;
  double rate = 0;

  static constexpr auto describe() {
    return json::record<Group>("One group of posts: what they share, how many there were, and their median rate.",
                               json::field<&Group::key>("key"), json::field<&Group::posts>("posts"),
                               json::field<&Group::rate>("rate"))
        .closed();
  }
};
QV_JSON(Group);

struct WhatWorks {
  std::vector<Group> formats;
  // The groups overlap, so their posts can add up to more than the posts there are: one post with
  // two tags adds 1 to both.
  std::vector<Group> tags;
  // 299 characters are short, 300 and 1,299 medium, and 1,300 long.
  std::vector<Group> lengths;
  std::vector<Group> sources;

  static constexpr auto describe() {
    return json::record<WhatWorks>(
               "The four comparisons, each group the best first. In JSON:\n\n```json\n"
               "{\n"
               R"(  "formats": [{ "key": "document", "posts": 4, "rate": 0.052 }, …],)" "\n"
               R"(  "tags": [{ "key": "Hiring", "posts": 6, "rate": 0.044 }, …],)" "\n"
               R"(  "lengths": [{ "key": "medium", "posts": 9, "rate": 0.039 }, …],)" "\n"
               R"(  "sources": [{ "key": "ref", "posts": 5, "rate": 0.042 }, …])" "\n"
               "}\n```",
               json::field<&WhatWorks::formats>("formats", "By what posts carried: `text`, `image`, `video`, `document`."),
               json::field<&WhatWorks::tags>("tags", "By content tag, by its name; a post with two tags counts in both."),
               json::field<&WhatWorks::lengths>(
                   "lengths", "By length: `short` (under 300 characters), `medium`, `long` (1,300 or more)."),
               json::field<&WhatWorks::sources>("sources", "By where it came from: `ref` (drafted from a ref) or `own`."))
        .closed();
  }
};
QV_JSON(WhatWorks);

}  // namespace quorvel::core::insights::works
