/*
 * Pins down which texts count as a marker and the exact bytes a marker is written as, so a change
 * to either side of the file format shows up here.
 */
#include "move/marker.hpp"

#include <gtest/gtest.h>



namespace quorvel {
namespace {

using cloud::Marker;
using cloud::Stage;

TEST(Marker, reads_only_one_object_with_a_known_stage) {
  struct Case {
    std::string_view text;
    std::optional<Marker> marker;
  };
  // White space, another key order and an unknown key are accepted together in the third case.
  // "Moved" fails because words are compared with their case, and a repeated key fails even when
  // both of its values are null.
  const Case cases[] = {
      {R"({"stage":"needed","copy":null})", Marker{Stage::needed, std::nullopt}},
      {R"({"stage":"moved"})", Marker{Stage::moved, std::nullopt}},
      {" \n{\"copy\": \"/c/q.db\", \"stage\": \"moving\", \"why\": 1}\n ", Marker{Stage::moving, "/c/q.db"}},
      {R"({"stage":"done","copy":null})", std::nullopt},
      {R"({"stage":"Moved"})", std::nullopt},
      {R"({"copy":null})", std::nullopt},
      {R"({"stage":null})", std::nullopt},
      {R"({"stage":"moving","copy":5})", std::nullopt},
      {R"({"stage":"needed"}{"stage":"needed"})", std::nullopt},
      {R"(["needed",null])", std::nullopt},
      {R"({"stage":"needed",)", std::nullopt},
      {R"({"stage":"moved","stage":"needed"})", std::nullopt},
      {R"({"stage":"moved","copy":null,"copy":null})", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cloud::read_marker(c.text), c.marker) << c.text;
}

TEST(Marker, is_written_compactly_without_a_line_end) {
  EXPECT_EQ(cloud::write_marker({Stage::needed, std::nullopt}), R"({"stage":"needed","copy":null})");
  // Quotes inside the path have to come out escaped.
  EXPECT_EQ(cloud::write_marker({Stage::moving, "/a \"b\""}), R"({"stage":"moving","copy":"/a \"b\""})");
}

}  // namespace
}  // namespace quorvel
