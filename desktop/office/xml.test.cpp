/*
 * Runs whole documents through the reader and compares what comes out with one expected string.
 * Recorder turns the events into a single line of text, and events_of returns that line, or "! "
 * and the reader's message when the read fails, so accepted and refused documents are checked in
 * the same way. The attribute test uses its own handler instead, because tag contents have to be
 * looked at during the call.
 */
#include "office/xml.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::office::xml {
namespace {

// Every event written out in one line, so that a case compares as one string. Text comes in pieces
// the reader chooses: a run of them is written as one.
class Recorder : public Events {
 public:
  // Elements appear under their local name but attributes under their exact one. Values go in
  // unquoted with references already replaced, so 'x&amp;y' is logged as x&y.
  void start(const Tag& tag) override {
    log += "<" + std::string(tag.local);
    for (const auto& [key, value] : tag.attributes) log += " " + std::string(key) + "=" + std::string(value);
    log += ">";
  }
  void end(std::string_view local) override { log += "</" + std::string(local) + ">"; }
  void text(std::string_view text) override {
    // Start and end events leave the log ending in '>', so a final ']' means the previous event
    // was text, and the new piece goes in before it. For "x&lt;y" arriving as three pieces, the
    // log grows from [x] to [x<] to [x<y].
    if (log.ends_with(']'))
      log.insert(log.size() - 1, text);
    else
      log += "[" + std::string(text) + "]";
  }
  std::string log;
};

// Events delivered before a fault are dropped from the answer: "<a><b>" gives just the error,
// although two starts were recorded.
std::string events_of(std::string_view xml) {
  Recorder recorder;
  auto read = xml::read(xml, recorder);
  return read.ok() ? recorder.log : "! " + read.error().message;
}

TEST(OfficeXml, reports_events_by_local_name_with_references_as_text) {
  struct Case {
    std::string xml, events;
  } cases[] = {
      {R"(<?xml version="1.0"?><w:p a:b = 'x&amp;y&#233;' c="1"><w:t/> a </w:p>)",
       "<p a:b=x&y\xC3\xA9 c=1><t></t>[ a ]</p>"},
      {"<a>x&lt;y&#65;&#x42;z&#x1F600;</a>", "<a>[x<yABz\xF0\x9F\x98\x80]</a>"},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]><a><!-- <b> --><![CDATA[<b>]]><?pi x?></a >", "<a></a>"},
      {"\xEF\xBB\xBF<a:b:c/>", "<b:c></b:c>"},
      // The declaration does not change how the bytes are read.
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>", "<a>[\xC3\xA9]</a>"},
  };
  // In the first case &#233; becomes the two UTF-8 bytes C3 A9, <w:t/> gives both a start and an
  // end, and " a " keeps its spaces. "a:b:c" is cut at its first colon only, leaving "b:c".
  for (const auto& c : cases) EXPECT_EQ(events_of(c.xml), c.events) << c.xml;
}

TEST(OfficeXml, finds_an_attribute_by_its_exact_name) {
  // What a tag holds lasts for the call only, so it is looked at there.
  struct Look : Events {
    void start(const Tag& tag) override {
      found = {tag.attribute("r:id"), tag.attribute("id"), tag.attribute("name")};
      // The views in found point into data that ends with the call, so their characters are copied
      // into ids here. Afterwards found[2] is only compared with nullopt, which reads no
      // characters.
      ids = std::string(found[0].value_or("-")) + " " + std::string(found[1].value_or("-"));
    }
    void end(std::string_view) override {}
    void text(std::string_view) override {}
    std::vector<std::optional<std::string_view>> found;
    std::string ids;
  } look;
  ASSERT_TRUE(xml::read(R"(<sheet id="plain" r:id="rId1" x:id="other"/>)", look).ok());
  // x:id shares the local part "id" but must not match a lookup of "id", which finds the
  // unprefixed "plain".
  EXPECT_EQ(look.ids, "rId1 plain");
  EXPECT_EQ(look.found[2], std::nullopt);
}

TEST(OfficeXml, refuses_ill_formed_markup) {
  std::string deep;
  // One element more than the limit of 1000. Each tag takes three bytes, so the 1001st starts at
  // byte 3000, where the refusal is expected.
  for (int i = 0; i < 1001; ++i) deep += "<a>";
  struct Case {
    std::string xml, error;
  } cases[] = {
      {"<a><b></a></b>", "at byte 6: </a> does not close <b>"},
      {"<a><b>", "at byte 6: <b> is not closed"},
      {deep, "at byte 3000: elements nest deeper than 1000"},
      {"<a></a></a>", "at byte 8: not well-formed (invalid token)"},
      {"<a x=1/>", "at byte 5: not well-formed (invalid token)"},
      {"<a x/>", "at byte 4: not well-formed (invalid token)"},
      {"<a x='1/>", "at byte 0: unclosed token"},
      {"<a", "at byte 0: unclosed token"},
      {"< a/>", "at byte 1: not well-formed (invalid token)"},
      {"<a>&amp</a>", "at byte 7: not well-formed (invalid token)"},
      {"<a>fish & chips</a>", "at byte 9: not well-formed (invalid token)"},
      {"<a><!-- open</a>", "at byte 3: unclosed token"},
      {"<a><![CDATA[x</a>", "at byte 17: unclosed CDATA section"},
      {"<?xml version='1.0'", "at byte 0: unclosed token"},
      {"<!DOCTYPE a [ > ", "at byte 14: syntax error"},
      {"<a r='1' r='2'/>", "at byte 9: duplicate attribute"},
      {"", "at byte 0: no element found"},
      // A reference must name a character or an entity the document could declare.
      {"<a>&nbsp;</a>", "at byte 3: undefined entity"},
      {"<a>&#xD800;</a>", "at byte 3: reference to invalid character number"},
      {"<a>&#x110000;</a>", "at byte 3: reference to invalid character number"},
  };
  // Offsets count bytes from zero. In "<a><b></a></b>" the stray </a> begins at byte 6; expat
  // points at its name, byte 8, and the reader steps back two. An empty document is still handed
  // to expat once, which is how it gets "no element found" instead of passing as a success.
  for (const auto& c : cases) EXPECT_EQ(events_of(c.xml), "! " + c.error) << c.xml;
}

TEST(OfficeXml, refuses_a_document_that_declares_entities_and_expands_nothing) {
  std::string bomb = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    bomb += "<!ENTITY l" + std::to_string(i) + " \"";
    // Every level refers ten times to the one below, so expanding l9 would yield a thousand
    // million copies of "lol". The refusal comes at l0's declaration, before the element that uses
    // l9 in both an attribute and its text is reached.
    for (int j = 0; j < 10; ++j) bomb += "&l" + std::to_string(i - 1) + ";";
    bomb += "\">";
  }
  bomb += "]><a x='&l9;'>&l9;</a>";
  struct Case {
    std::string xml, error;
  } cases[] = {
      // expat tells where the first declaration ends.
      {bomb, "at byte 25: a document that declares entities is refused"},
      {R"(<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/passwd">]><a>&e;</a>)",
       "at byte 51: a document that declares entities is refused"},
      {R"(<!DOCTYPE a [<!ENTITY % p SYSTEM "http://127.0.0.1:9/x.dtd"> %p;]><a/>)",
       "at byte 59: a document that declares entities is refused"},
      {R"(<!DOCTYPE a [<!ENTITY e "v">]><a/>)", "at byte 24: a document that declares entities is refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(events_of(c.xml), "! " + c.error) << c.xml;
  // An external subset is named, never read.
  EXPECT_EQ(events_of(R"(<!DOCTYPE a SYSTEM "http://127.0.0.1:9/x.dtd"><a>t</a>)"), "<a>[t]</a>");
}

}  // namespace
}  // namespace quorvel::office::xml
