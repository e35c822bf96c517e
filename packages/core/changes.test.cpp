/*
 * Runs read_topics over a table of lists and compares the numeric codes of the topics, so
 * renumbering Topic fails here too.
 */
#include "core/changes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using quorvel::core::Topic;
using quorvel::core::changes::read_topics;

TEST(ChangeNotices, give_the_codes_of_their_topics_in_order) {
  struct Row {
    const char* list;
    std::vector<int> codes;
  };
  // Code 27 is everything, the answer for each piece that is not an exact name: " tags" with its
  // space, an empty piece, "Leads" with a capital.
  for (const auto& [list, codes] : std::initializer_list<Row>{
           {"leads,tags", {0, 2}},
           {"leads, tags", {0, 27}},
           {"", {27}},
           {"leads,", {0, 27}},
           {"content-tags,issue-labels,everything,update", {12, 21, 27, 26}},
           {"ideas,ideas", {11, 11}},
           {"Leads", {27}},
           {"nothing,refs", {27, 14}},
       }) {
    std::vector<int> got;
    for (auto topic : read_topics(list)) got.push_back(static_cast<int>(topic));
    EXPECT_EQ(got, codes) << list;
  }
}

}  // namespace
