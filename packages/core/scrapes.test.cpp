/*
 * Pins the JSON form of the scrape records: their schemas against a golden text, and their reading
 * and writing against exact literals. The running literal is the base of the reading, refusal and
 * page tests, which wrap or alter it instead of spelling out another scrape. The tests share no
 * changing state and can run in any order.
 */
#include "core/scrapes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::scrapes;

TEST(ScrapeRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Scrape"] = json::schema_for<Scrape>();
  all["CheckPage"] = json::schema_for<CheckPage>();
  all["ScrapedLead"] = json::schema_for<ScrapedLead>();
  quorvel::testing::expect_golden("packages/core/golden/scrapes.schemas.json", all.dump(2) + "\n");
}

// Holds the six required keys alone; the seven left out are the record's optional fields.
constexpr const char* running =
    R"({"id":"s1","runId":"r1","leadId":"l1","source":"reactions","status":"running","startedAt":7})";

TEST(ScrapeRecords, read_a_running_scrape_with_its_seven_others_null_and_write_all_thirteen) {
  auto scrape = json::read<Scrape>(running);
  ASSERT_TRUE(scrape) << scrape.error().message;
  EXPECT_EQ(scrape->source, Source::reactions);
  EXPECT_EQ(json::write_text(*scrape),
            R"({"id":"s1","runId":"r1","leadId":"l1","source":"reactions","status":"running","apifyRunId":null,)"
            R"("found":null,"added":null,"error":null,"costUsd":null,"tier":null,"startedAt":7,"finishedAt":null})");
}

TEST(ScrapeRecords, keep_a_finished_scrape_through_a_read_and_a_write) {
  // The keys stand in the record's declared order and the null is spelled out, as the writer gives
  // them, so the text can come back unchanged.
  const std::string full =
      R"({"id":"s2","runId":"r1","leadId":"l2","source":"posts","status":"succeeded","apifyRunId":"a b",)"
      R"("found":5,"added":2,"error":null,"costUsd":0.0105,"tier":"quiet","startedAt":1,"finishedAt":2})";
  auto scrape = json::read<Scrape>(full);
  ASSERT_TRUE(scrape) << scrape.error().message;
  EXPECT_EQ(json::write_text(*scrape), full);
}

TEST(ScrapeRecords, refuse_what_breaks_a_reading_rule) {
  // An empty value drops the key; any other is parsed as JSON, so a string must bring its own
  // quotes.
  auto changed = [](const std::string& key, const std::string& value) {
    auto scrape = json::Value::parse(running);
    if (value.empty())
      scrape.erase(key);
    else
      scrape[key] = json::Value::parse(value);
    return scrape.dump();
  };
  struct Row {
    std::string text;
    const char* reason;
  };
  // The last row steps past running's opening brace, so one object holds id s0 and then id s1, and
  // the reader meets the key twice.
  for (const auto& [text, reason] : {
           Row{changed("startedAt", ""), "missing field `startedAt`"},
           Row{changed("runId", ""), "missing field `runId`"},
           Row{changed("status", R"("partial")"),
               "unknown variant `partial`, expected one of `running`, `succeeded`, `failed`"},
           Row{changed("source", R"("likes")"),
               "unknown variant `likes`, expected one of `posts`, `comments`, `reactions`"},
           Row{changed("tier", R"("warm")"),
               "unknown variant `warm`, expected one of `fresh`, `active`, `quiet`, `dormant`"},
           Row{std::string(R"({"id":"s0",)") + (running + 1), "duplicate field `id`"},
       }) {
    auto r = json::read<Scrape>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

TEST(ScrapeRecords, read_a_page_whose_scrapes_are_required) {
  // The extra key total does not make the read fail.
  auto page = json::read<ScrapePage>(std::string(R"({"scrapes":[)") + running + R"(],"next":null,"total":1})");
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_EQ(page->scrapes.size(), 1u);
  auto missing = json::read<ScrapePage>(R"({"next":"s9"})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing field `scrapes`");
}

}  // namespace
