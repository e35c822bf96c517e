// The numbered migration steps of quorvel.db. Step N brings a file from version N-1 to N; each runs
// once per file, with foreign-key enforcement off, the remaining steps in one transaction (see db.cpp).
//
// Rebuilds follow one pattern: create the new shape as <table>_next, copy the rows with one
// insert-select naming the columns, drop the old table, rename the new one, and create its indexes
// again. New ids are 32 lower-case hex digits; times made here are the current time in milliseconds.

#include <string>
#include <tuple>
#include <vector>

#include "storage/db.hpp"
#include "storage/step_sql.hpp"

namespace quorvel::db {
namespace {

std::vector<Step> build() {
  using namespace step_sql;
  std::vector<Step> s;
  add_steps_1_to_30(s);
  add_steps_31_to_58(s);

  const auto& keys = settings_keys();
  // A settings rebuild that copies every row and only lets more keys in has one effect, the table's
  // shape, which the next step that rebuilds settings replaces: an upgrade that runs that step too
  // leaves it out. Its rows are the ones the next rebuild would copy anyway, since each shape here
  // allows every key and value the one before it allowed.
  const std::vector<std::tuple<int, const std::vector<std::string_view>*, int>> widenings = {
      {2, &keys.at_2, 3},     {14, &keys.at_14, 17}, {17, &keys.at_17, 18}, {20, &keys.at_20, 26},
      {26, &keys.at_26, 28},  {28, &keys.at_28, 29}, {29, &keys.at_29, 32}, {32, &keys.at_32, 34},
      {34, &keys.at_34, 42},  {42, &keys.at_42, 45}, {45, &keys.at_45, 53}, {53, &keys.at_53, 55}};
  for (const auto& [number, widened, next] : widenings)
    s[std::size_t(number - 1)].spared.push_back({rebuild_settings(*widened), {next}});
  return s;
}

}  // namespace

const std::vector<Step>& steps() {
  static const std::vector<Step> all = build();
  return all;
}

}  // namespace quorvel::db
