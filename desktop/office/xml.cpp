#include "office/xml.hpp"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quorvel::office::xml {

namespace {

using core::fail;
using core::Result;

// Outside text nests to a fixed depth; real documents stay far below it.
constexpr std::size_t max_depth = 1000;
// expat takes its input in pieces whose length is an int.
constexpr std::size_t piece_bytes = 1 << 20;

struct ParserFree {
  void operator()(XML_Parser p) const { ::XML_ParserFree(p); }
};

class Reader {
 public:
  Reader(std::string_view text, Events& events) : s_(text), events_(events) {}

  Result<void> run() {
    // The parts are UTF-8 whatever their declaration says: the caller has checked their bytes.
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(::XML_ParserCreate("UTF-8"));
    if (!parser) return fail("the XML reader could not start");
    parser_ = parser.get();
    ::XML_SetUserData(parser_, this);
    ::XML_SetElementHandler(parser_, &Reader::on_start, &Reader::on_end);
    ::XML_SetCharacterDataHandler(parser_, &Reader::on_text);
    ::XML_SetCdataSectionHandler(parser_, &Reader::on_cdata_start, &Reader::on_cdata_end);
    // A document that declares an entity is refused: nothing is ever expanded or fetched, so an
    // entity bomb or an external entity cannot take effect.
    ::XML_SetEntityDeclHandler(parser_, &Reader::on_entity);
    // Comments, processing instructions, the document type and entity references other than the
    // five predefined ones reach the default handler, which drops them unexpanded.
    ::XML_SetDefaultHandler(parser_, [](void*, const XML_Char*, int) {});
    ::XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);

    std::size_t at = 0;
    do {
      auto piece = s_.substr(at, piece_bytes);
      at += piece.size();
      const bool last = at >= s_.size();
      if (::XML_Parse(parser_, piece.data(), static_cast<int>(piece.size()), last) != XML_STATUS_OK)
        return refusal();
    } while (at < s_.size());
    return {};
  }

 private:
  static Reader& self(void* data) { return *static_cast<Reader*>(data); }

  std::size_t offset() const {
    return static_cast<std::size_t>(std::max<XML_Index>(0, ::XML_GetCurrentByteIndex(parser_)));
  }

  // expat may call a handler or two after it was asked to stop.
  bool stopped() const { return !fault_.empty(); }

  void stop(std::string why) {
    if (stopped()) return;
    fault_ = "at byte " + std::to_string(offset()) + ": " + std::move(why);
    ::XML_StopParser(parser_, XML_FALSE);
  }

  // The first fault in the reader's own words where they say more than expat's.
  core::Failure<core::Error> refusal() const {
    if (stopped()) return fail(fault_);
    const auto code = ::XML_GetErrorCode(parser_);
    const std::size_t at = offset();
    const std::string where = "at byte " + std::to_string(at) + ": ";
    // expat points at the end tag's name.
    if (code == XML_ERROR_TAG_MISMATCH && !open_.empty() && at >= 2 && s_.substr(at - 2, 2) == "</") {
      auto rest = s_.substr(at);
      auto name = rest.substr(0, rest.find_first_of(" \t\r\n>"));
      return fail("at byte " + std::to_string(at - 2) + ": </" + std::string(name) + "> does not close <" +
                  open_.back() + ">");
    }
    if ((code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN) && !open_.empty() && at >= s_.size())
      return fail(where + "<" + open_.back() + "> is not closed");
    return fail(where + ::XML_ErrorString(code));
  }

  static void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& r = self(data);
    if (r.stopped()) return;
    if (r.open_.size() >= max_depth) return r.stop("elements nest deeper than " + std::to_string(max_depth));
    r.open_.emplace_back(name);
    r.tag_.local = local_name(name);
    r.tag_.attributes.clear();
    for (auto a = attributes; *a; a += 2) r.tag_.attributes.emplace_back(a[0], a[1]);
    r.events_.start(r.tag_);
  }

  static void on_end(void* data, const XML_Char* name) {
    auto& r = self(data);
    if (r.stopped()) return;
    r.open_.pop_back();
    r.events_.end(local_name(name));
  }

  static void on_text(void* data, const XML_Char* text, int length) {
    auto& r = self(data);
    if (!r.stopped() && !r.in_cdata_) r.events_.text(std::string_view(text, static_cast<std::size_t>(length)));
  }

  // A CDATA section's text is no text of the document's.
  static void on_cdata_start(void* data) { self(data).in_cdata_ = true; }
  static void on_cdata_end(void* data) { self(data).in_cdata_ = false; }

  static void on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                        const XML_Char*, const XML_Char*) {
    self(data).stop("a document that declares entities is refused");
  }

  std::string_view s_;
  Events& events_;
  XML_Parser parser_ = nullptr;
  std::vector<std::string> open_;
  Tag tag_;
  bool in_cdata_ = false;
  std::string fault_;
};

}  // namespace

std::string_view local_name(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string_view> Tag::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return value;
  return std::nullopt;
}

Result<void> read(std::string_view text, Events& events) { return Reader(text, events).run(); }

}  // namespace quorvel::office::xml
