#include "office/xml.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::office::xml {
namespace {

// Every event written out in one line, so that a case compares as one string.
class Recorder : public Events {
 public:
  void start(const Tag& tag) override {
    log += "<" + std::string(tag.local);
    for (const auto& [key, value] : tag.attributes) log += " " + std::string(key) + "=" + std::string(value);
    log += ">";
  }
  void end(std::string_view local) override { log += "</" + std::string(local) + ">"; }
  void text(std::string_view text) override { log += "[" + std::string(text) + "]"; }
  std::string log;
};

std::string events_of(std::string_view xml) {
  Recorder recorder;
  auto read = xml::read(xml, recorder);
  return read.ok() ? recorder.log : "! " + read.error().message;
}

TEST(OfficeXml, reports_events_by_local_name_with_references_as_text) {
  struct Case {
    std::string xml, events;
  } cases[] = {
      {R"(<?xml version="1.0"?><w:p a:b = 'x&amp;y' c="1"><w:t/> a </w:p>)",
       "<p a:b=x&amp;y c=1><t></t>[ a ]</p>"},
      {"<a>x&lt;y&#65;&#x42;&bogus;z</a>", "<a>[x][<][y][A][B][z]</a>"},
      {"<!DOCTYPE a [<!ENTITY e \"v>\">]><a><!-- <b> --><![CDATA[<b>]]></a >", "<a></a>"},
      {"\xEF\xBB\xBF<a:b:c/>", "<b:c></b:c>"},
  };
  for (const auto& c : cases) EXPECT_EQ(events_of(c.xml), c.events) << c.xml;
}

TEST(OfficeXml, finds_an_attribute_by_its_exact_name) {
  struct Last : Events {
    void start(const Tag& t) override { tag = t; }
    void end(std::string_view) override {}
    void text(std::string_view) override {}
    Tag tag;
  } last;
  ASSERT_TRUE(xml::read(R"(<sheet id="plain" r:id="rId1" r:id="again"/>)", last).ok());
  EXPECT_EQ(last.tag.attribute("r:id"), "rId1");
  EXPECT_EQ(last.tag.attribute("id"), "plain");
  EXPECT_EQ(last.tag.attribute("name"), std::nullopt);
}

TEST(OfficeXml, refuses_ill_formed_markup) {
  std::string deep;
  for (int i = 0; i < 1001; ++i) deep += "<a>";
  struct Case {
    std::string xml, error;
  } cases[] = {
      {"<a><b></a></b>", "at byte 6: </a> does not close <b>"},
      {"<a></a></a>", "at byte 7: </a> closes no element"},
      {"<a><b>", "at byte 6: <b> is not closed"},
      {"<a x=1/>", "at byte 3: an attribute value of <a> is not quoted"},
      {"<a x/>", "at byte 3: an attribute of <a> has no value"},
      {"<a x='1/>", "at byte 3: an attribute value of <a> is not closed"},
      {"<a", "at byte 0: <a> is not closed with \">\""},
      {"< a/>", "at byte 0: a tag has no name"},
      {"<a>&amp</a>", "at byte 3: a reference is not closed with \";\""},
      {"<a>fish & chips</a>", "at byte 8: a reference is not closed with \";\""},
      {"<a><!-- open</a>", "at byte 3: a comment is not closed"},
      {"<a><![CDATA[x</a>", "at byte 3: a CDATA section is not closed"},
      {"<?xml version='1.0'", "at byte 0: a processing instruction is not closed"},
      {"<!DOCTYPE a [ > ", "at byte 0: a declaration is not closed"},
      {deep, "at byte 3000: elements nest deeper than 1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(events_of(c.xml), "! " + c.error) << c.xml;
}

}  // namespace
}  // namespace quorvel::office::xml
