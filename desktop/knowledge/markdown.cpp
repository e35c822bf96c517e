/*
 * Turns HTML into Markdown in three stages: a scan of the raw tags refuses pages that nest too
 * deep, gumbo parses the rest into a tree, and a Converter walks that tree and sends text and
 * markers to a Writer. The Converter keeps its own stack of frames, so depth costs heap and not
 * call stack. It writes opening markers on entering an element and closing ones on leaving it. The
 * Writer holds back line breaks and spaces until content follows, so that neighbouring blocks and
 * empty elements leave no stray blanks. Titles and whole pages both go through to_markdown.
 */
#include "knowledge/markdown.hpp"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/texts.hpp"
#include "text/utf8.hpp"

namespace quorvel::knowledge {

namespace {

// ASCII white space as HTML counts it. A no-break space is not in it and so stays in the text.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Compares exactly, so the name must already be in lower case.
bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

// These have no content and no end tag, so the scan must not hold them open.
bool is_void(std::string_view name) {
  return one_of(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
                       "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose end tag may be left out: the parser closes them itself when a sibling starts.
bool closes_itself(std::string_view name) {
  return one_of(name, {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "tbody", "thead", "tfoot",
                       "colgroup", "caption", "rb", "rt", "rtc", "rp", "html", "head", "body"});
}

// HTML's special elements: an end tag of another name does not close anything past them.
bool is_special(std::string_view name) {
  return one_of(name, {"address", "applet", "article", "aside", "blockquote", "button", "center", "details", "dir",
                       "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "frameset", "h1", "h2",
                       "h3", "h4", "h5", "h6", "header", "hgroup", "iframe", "listing", "main", "marquee", "menu",
                       "nav", "noembed", "noframes", "noscript", "object", "ol", "plaintext", "pre", "search",
                       "section", "select", "summary", "table", "template", "textarea", "ul", "xmp", "svg",
                       "math"});
}

bool is_raw_text(std::string_view name) {
  return one_of(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"});
}

// Only the text is lowered, so the needle must come in lower case, as the scan's tag names do.
std::size_t find_nocase(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && core::ascii_lower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// Whether the elements of a page open deeper than the limit, by a tag scan that never counts less
// than the parser will build: elements are kept open unless a matching end tag could close them.
bool nests_deeper_than(std::string_view html, std::size_t limit) {
  std::vector<std::string> open;
  std::size_t foreign = 0;  // open svg and math elements, inside which "/>" closes an element
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.substr(i).starts_with("<!--")) {
      auto end = html.find("-->", i + 4);
      if (end == std::string_view::npos) return false;
      i = end + 3;
      continue;
    }
    bool closing = i + 1 < html.size() && html[i + 1] == '/';
    std::size_t at = i + (closing ? 2 : 1);
    // A "<" with no letter after it, as in "a < b", starts no element. Declarations and processing
    // instructions are passed over to their ">"; otherwise the scan goes on from the next
    // character, which also makes sure it advances.
    if (at >= html.size() || !std::isalpha(static_cast<unsigned char>(html[at]))) {
      if (at < html.size() && (html[at] == '!' || html[at] == '?')) {
        auto end = html.find('>', at);
        if (end == std::string_view::npos) return false;
        i = end + 1;
      } else {
        i = at;
      }
      continue;
    }
    std::string name;
    while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>') name.push_back(core::ascii_lower(html[at++]));
    // The tag's end, past quoted attribute values.
    char quote = 0;
    // True only when the slash is the last character before ">": "<g/>" sets it, while in "<g/ >"
    // the space clears it again.
    bool slash = false;
    for (; at < html.size(); ++at) {
      char c = html[at];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
      slash = !quote && c == '/';
    }
    if (at >= html.size()) return false;
    i = at + 1;
    if (closing) {
      if (is_void(name) || closes_itself(name)) continue;
      // Looks from the innermost element outwards. With div, b and i open, "</b>" closes i and b
      // and leaves div. With b and div open, it stops at div and closes nothing, so the count
      // stays high rather than low.
      for (std::size_t k = open.size(); k-- > 0;) {
        if (open[k] == name) {
          // Elements dropped along with the matching one may include svg or math, so each is taken
          // off the foreign count before the list is cut.
          for (std::size_t j = k; j < open.size(); ++j) foreign -= open[j] == "svg" || open[j] == "math";
          open.resize(k);
          break;
        }
        if (is_special(open[k])) break;
      }
      continue;
    }
    // All that follows this tag is text, so the depth can grow by this one element and no further.
    if (name == "plaintext") return open.size() + 1 > limit;
    if (is_void(name) || closes_itself(name) || (foreign > 0 && slash)) continue;
    if (is_raw_text(name)) {
      auto end = find_nocase(html, "</" + name, i);
      if (end == std::string_view::npos) return open.size() + 1 > limit;
      // Goes on at the end tag itself, not past it. The loop then reads it as a closing tag that
      // matches nothing, since raw text elements are not put on the list.
      i = end;
      continue;
    }
    foreign += name == "svg" || name == "math";
    open.push_back(std::move(name));
    // The limit itself is allowed: with 1000, the thousandth nested div passes and the next one
    // ends the scan.
    if (open.size() > limit) return true;
  }
  return false;
}

// Builds the Markdown text: blocks apart by blank lines, the prefixes of quotes and list items at the
// start of each line, and runs of white space in the text made one space.
class Writer {
 public:
  // Moves the text out, so the writer is used up afterwards.
  std::string take() {
    while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\n')) out_.pop_back();
    return std::move(out_);
  }

  // Asks for the next content to start on a new line (1) or after a blank line (2).
  void gap(int lines) { pending_ = std::max(pending_, lines); }

  // Takes effect from the next line whose prefix is still to be written. A list item relies on
  // this: its marker goes out first, then its indent is pushed for the lines that follow.
  void push_prefix(std::string prefix) { prefixes_.push_back(std::move(prefix)); }
  void pop_prefix() {
    if (!prefixes_.empty()) prefixes_.pop_back();
  }

  // White space is only noted here and written before the next visible character, so a run
  // collapses to one space even across elements. In "<b>a </b>b" the space waits until after the
  // closing marker, giving "**a** b".
  void text(std::string_view t) {
    for (char c : t) {
      if (is_space(c)) {
        space_ = true;
        continue;
      }
      put_space();
      put(c);
    }
  }

  // Text kept as it is, line breaks included (preformatted blocks and our own markers).
  void raw(std::string_view t) {
    for (char c : t) {
      if (c == '\n')
        end_line();
      else
        put(c);
    }
  }

  // A marker that opens inline text; answers where it starts, for cut.
  std::size_t open_marker(std::string_view marker) {
    // Pending breaks and the prefix must be out before the position is taken, or cut would remove
    // them too. The waiting space comes after the position, so cut takes it back with the marker.
    start();
    std::size_t at = out_.size();
    put_space();
    raw(marker);
    return at;
  }

  void line_break() {
    space_ = false;
    end_line();
  }

  std::size_t size() const { return out_.size(); }
  void cut(std::size_t at) {
    // Puts the removed space back to waiting. For "a <b></b>c" the text grows to "a **", is cut to
    // "a", and the next character gives "a c".
    if (at < out_.size() && out_[at] == ' ') space_ = true;
    out_.resize(at);
    // The line may hold nothing but its prefix again, which start and put_space need to know.
    has_content_ = content_start_ != std::string::npos && at > content_start_;
  }

 private:
  void put_space() {
    // No space at the start of a line, before a pending break or after another space. The test of
    // has_content_ also guards back() against an empty text.
    if (space_ && has_content_ && pending_ == 0 && out_.back() != ' ') out_.push_back(' ');
    space_ = false;
  }

  void put(char c) {
    start();
    out_.push_back(c);
    has_content_ = true;
  }

  std::string prefix(bool blank) const {
    std::string p;
    for (const auto& part : prefixes_) p += part;
    // Blank lines carry no trailing spaces: "> " becomes ">", and a list item's indent vanishes.
    if (blank)
      while (!p.empty() && p.back() == ' ') p.pop_back();
    return p;
  }

  // Stops where the content starts, so the spaces of the prefix survive.
  void trim_line() {
    while (has_content_ && out_.size() > content_start_ && out_.back() == ' ') out_.pop_back();
  }

  // Writes the line breaks asked for, then the line's prefix, before the first content after them.
  void start() {
    // A gap asked for before anything is written is dropped, so the text has no blank lines at its
    // top. After "a", a gap of 2 ends the line and adds one blank line; after a line that has
    // already ended, only the blank line is added.
    if (pending_ > 0 && !out_.empty()) {
      if (has_content_) {
        trim_line();
        out_.push_back('\n');
      } else {
        out_.resize(bol_);  // a prefix with nothing after it goes; the line before already ended
      }
      if (!out_.empty())
        for (int k = 1; k < pending_; ++k) out_ += prefix(true) + "\n";
      new_line();
    }
    pending_ = 0;
    // Written once for each line, and only when content arrives, so the prefixes in force at that
    // moment count.
    if (content_start_ == std::string::npos) {
      out_ += prefix(false);
      content_start_ = out_.size();
    }
  }

  void end_line() {
    trim_line();
    out_.push_back('\n');
    new_line();
  }

  void new_line() {
    bol_ = out_.size();
    has_content_ = false;
    content_start_ = std::string::npos;
  }

  std::string out_;
  std::vector<std::string> prefixes_;
  std::size_t bol_ = 0;                              // where the current line starts
  std::size_t content_start_ = std::string::npos;   // where its content starts, once its prefix is written
  bool has_content_ = false;
  // The largest gap asked for since the last content. The end of one paragraph and the start of
  // the next both ask for 2 and together give one blank line, not two.
  int pending_ = 0;
  // White space was seen in the text but is not written yet.
  bool space_ = false;
};

std::string tag_name(const GumboNode* node) {
  const GumboElement& e = node->v.element;
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  // A copy, because gumbo_tag_from_original_text narrows the piece in place from the whole tag to
  // its name. Gumbo has no name of its own for tags it does not know.
  GumboStringPiece original = e.original_tag;
  gumbo_tag_from_original_text(&original);
  return core::ascii_lowered(std::string_view(original.data, original.length));
}

// A missing attribute and an empty one look the same to the caller.
std::string attribute(const GumboNode* node, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
  return a ? std::string(a->value) : std::string();
}

bool is_block(std::string_view name) {
  return one_of(name, {"p", "div", "section", "article", "main", "header", "aside", "address", "figure",
                       "figcaption", "details", "summary", "dl", "dt", "dd", "center", "hgroup", "body", "html",
                       "fieldset", "search"});
}

// The text of a node and everything in it, gathered without recursion.
std::string plain_text(const GumboNode* root) {
  std::string text;
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
      text += n->v.text.text;
    } else if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
      const GumboVector& children = n->v.element.children;
      // Pushed last to first, so that they come off the stack in document order.
      for (unsigned k = children.length; k-- > 0;) stack.push_back(static_cast<const GumboNode*>(children.data[k]));
    }
  }
  return text;
}

// One element being written: what to write once its children are done.
struct Frame {
  const GumboNode* node = nullptr;
  unsigned next = 0;  // the next child to visit
  std::string name;
  std::size_t mark = 0;  // where an inline marker began, to drop it when nothing came inside
  // The text's size right after the opening marker. If it is unchanged on leaving, nothing came
  // inside.
  std::size_t opened = 0;
};

// One open list. The number is that of the last item written, counted only in ordered lists.
struct Lists {
  bool ordered = false;
  unsigned number = 0;
};

class Converter {
 public:
  Converter(std::initializer_list<std::string_view> left_out) : left_out_(left_out) {}

  std::string run(const GumboNode* root) {
    std::vector<Frame> stack;
    enter(root, stack);
    while (!stack.empty()) {
      Frame& f = stack.back();
      // Also reached for the document node: gumbo's document and element structures both begin
      // with the vector of children, so one reading serves both.
      const GumboVector& children = f.node->v.element.children;
      if (f.next < children.length) {
        // The child's index is advanced before enter runs, because enter may grow the stack and
        // leave f dangling. The loop fetches the frame afresh after that.
        const GumboNode* child = static_cast<const GumboNode*>(children.data[f.next++]);
        enter(child, stack);
        continue;
      }
      Frame done = std::move(stack.back());
      stack.pop_back();
      leave(done);
    }
    return w_.take();
  }

 private:
  void enter(const GumboNode* node, std::vector<Frame>& stack) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
      if (pre_ > 0)
        w_.raw(node->v.text.text);
      else
        w_.text(node->v.text.text);
      // Text has no children, so no frame is pushed and leave is not called for it.
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      stack.push_back(Frame{node, 0, "#document", 0, 0});
      return;
    }
    std::string name = tag_name(node);
    // Returning without a frame skips the whole subtree, as no child of it is ever visited.
    if (one_of(name, left_out_) || name == "template") return;
    Frame f{node, 0, name, w_.size(), 0};
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      w_.gap(2);
      w_.raw(std::string(static_cast<std::size_t>(name[1] - '0'), '#') + " ");
      // A heading is one line: its text is gathered, so that blocks inside it cannot break it.
      std::string text = plain_text(node);
      // Links and emphasis inside are reduced to their words: an h2 holding "a <b>b</b>" gives "##
      // a b". No frame is pushed, so the children are not written a second time.
      w_.text(text);
      w_.gap(2);
      return;
    }
    if (name == "br") {
      w_.line_break();
      return;
    }
    if (name == "hr") {
      w_.gap(2);
      w_.raw("---");
      w_.gap(2);
      return;
    }
    if (name == "img") {
      std::string alt = attribute(node, "alt");
      if (!alt.empty()) {
        // Used for the waiting space it writes first, which raw would not. The position is not
        // needed, since an image without alternative text is already left out.
        w_.open_marker("![");
        w_.text(alt);
        w_.raw("](" + attribute(node, "src") + ")");
      }
      return;
    }
    if (name == "pre") {
      w_.gap(2);
      w_.raw("```\n");
      // A count and not a flag, so that leaving an inner pre does not end the outer one.
      ++pre_;
    } else if (name == "blockquote") {
      w_.gap(2);
      w_.push_prefix("> ");
    } else if (name == "ul" || name == "ol") {
      // A nested list follows its item without a blank line. The test comes before the push here
      // and after the pop in leave, so both ends of a list see the same depth.
      w_.gap(lists_.empty() ? 2 : 1);
      lists_.push_back(Lists{name == "ol", 0});
    } else if (name == "li") {
      w_.gap(1);
      std::string marker = "- ";
      // Raised before use, so the first item is "1. ". An item outside any list gets the dash.
      if (!lists_.empty() && lists_.back().ordered) marker = std::to_string(++lists_.back().number) + ". ";
      w_.raw(marker);
      // As wide as the marker, so that further lines align with the item's text: two spaces under
      // "- ", four under "10. ".
      w_.push_prefix(std::string(marker.size(), ' '));
    } else if (name == "table") {
      w_.gap(2);
      // Counts the rows of this table; a nested table gets a count of its own.
      rows_.push_back(0);
    } else if (name == "tr") {
      w_.gap(1);
      w_.raw("|");
    } else if (name == "td" || name == "th") {
      // With the row's opening bar and the bar each cell writes on leaving, two cells a and b give
      // "| a | b |".
      w_.raw(" ");
    } else if (name == "a" && !attribute(node, "href").empty()) {
      f.name = "link";
      f.mark = w_.open_marker("[");
      f.opened = w_.size();
    } else if (name == "strong" || name == "b") {
      f.mark = w_.open_marker("**");
      f.opened = w_.size();
    } else if (name == "em" || name == "i") {
      f.mark = w_.open_marker("*");
      f.opened = w_.size();
    } else if (name == "code" && pre_ == 0) {
      // Inside a fenced block the backticks would show as text. leave tests the same condition,
      // and any pre within this element has been left by then, so the two agree.
      f.mark = w_.open_marker("`");
      f.opened = w_.size();
    } else if (is_block(name)) {
      w_.gap(2);
    }
    stack.push_back(std::move(f));
  }

  void leave(const Frame& f) {
    const std::string& name = f.name;
    if (name == "pre") {
      --pre_;
      w_.raw("\n```");
      w_.gap(2);
    } else if (name == "blockquote") {
      w_.pop_prefix();
      w_.gap(2);
    } else if (name == "ul" || name == "ol") {
      lists_.pop_back();
      w_.gap(lists_.empty() ? 2 : 1);
    } else if (name == "li") {
      w_.pop_prefix();
      w_.gap(1);
    } else if (name == "table") {
      rows_.pop_back();
      w_.gap(2);
    } else if (name == "tr") {
      // The first row is the header: Markdown wants the line of dashes after it.
      if (!rows_.empty() && rows_.back()++ == 0) {
        unsigned cells = 0;
        const GumboVector& children = f.node->v.element.children;
        for (unsigned k = 0; k < children.length; ++k) {
          auto* c = static_cast<const GumboNode*>(children.data[k]);
          // White space between the cells is a child too and must not count as a column.
          cells += c->type == GUMBO_NODE_ELEMENT && (c->v.element.tag == GUMBO_TAG_TD || c->v.element.tag == GUMBO_TAG_TH);
        }
        std::string rule = "\n|";
        // Two cells give "| --- | --- |" on a line of its own; a row without cells still gets one
        // column.
        for (unsigned k = 0; k < std::max(cells, 1u); ++k) rule += " --- |";
        w_.raw(rule);
      }
      w_.gap(1);
    } else if (name == "td" || name == "th") {
      w_.raw(" |");
    } else if (name == "link" || name == "strong" || name == "b" || name == "em" || name == "i" ||
               (name == "code" && pre_ == 0)) {
      if (w_.size() == f.opened) {
        // Also takes back the space written before the marker and leaves it waiting for the next
        // text.
        w_.cut(f.mark);  // nothing inside: no empty markers
        return;
      }
      if (name == "link") {
        w_.raw("](" + attribute(f.node, "href") + ")");
      } else {
        w_.raw(name == "code" ? "`" : name == "em" || name == "i" ? "*" : "**");
      }
    } else if (is_block(name)) {
      w_.gap(2);
    }
  }

  // Refers to the array made at the call and does not own it, so a converter must not outlive the
  // call that names the elements.
  std::initializer_list<std::string_view> left_out_;
  Writer w_;
  std::vector<Lists> lists_;
  std::vector<unsigned> rows_;
  int pre_ = 0;
};

}  // namespace

quorvel::core::Result<std::string> to_markdown(std::string_view html, std::initializer_list<std::string_view> left_out) {
  if (nests_deeper_than(html, deepest_page))
    return quorvel::core::fail("the page nests its elements more than " + std::to_string(deepest_page) + " deep");
  GumboOptions options = kGumboDefaultOptions;
  // Parse errors are not read, and recording each one copies the stack of open elements.
  options.max_errors = 0;
  // The tree must live until the walk is done. Destroying it with the default options fits,
  // because the options used for parsing differ from them only in max_errors and share their
  // allocator.
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&options, html.data(), html.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (!output) return quorvel::core::fail("the page could not be parsed");
  return Converter(left_out).run(output->document);
}

std::optional<std::string> page_title(std::string_view page) {
  // Lowering ASCII letters keeps every byte in its place, so positions found here hold for the
  // page as well.
  const std::string lowered = core::ascii_lowered(page);
  auto open = lowered.find("<title");
  if (open == std::string::npos) return std::nullopt;
  auto start = lowered.find('>', open);
  if (start == std::string::npos) return std::nullopt;
  auto end = lowered.find("</title", start + 1);
  if (end == std::string::npos) return std::nullopt;
  // Converting the title's content decodes its references and already collapses HTML white space:
  // "A &amp;\n B" becomes "A & B".
  auto text = to_markdown(page.substr(start + 1, end - start - 1));
  if (!text) return std::nullopt;
  // Unicode White_Space, wider than the converter's HTML white space.
  std::string title, word;
  // Ends a word and joins it with one space. Doing nothing for an empty word makes runs of white
  // space, and any at the start, disappear.
  auto flush = [&] {
    if (word.empty()) return;
    if (!title.empty()) title.push_back(' ');
    title += word;
    word.clear();
  };
  for (std::size_t at = 0; at < text->size();) {
    auto d = utf8::decode(*text, at);
    // Bytes that do not decode count as part of the word and are kept as they are.
    if (d.valid && utf8::is_white_space(d.code_point))
      flush();
    else
      word.append(*text, at, d.length);
    at += d.length;
  }
  // The last word has no white space after it to end it.
  flush();
  if (title.empty()) return std::nullopt;
  return title;
}

quorvel::core::Result<std::string> html_to_markdown(std::string_view page) {
  // The title goes with the head, so callers who want it use page_title. Elements not named here,
  // such as header and aside, keep their text.
  auto markdown = to_markdown(page, {"head", "script", "style", "noscript", "svg", "iframe", "nav", "footer", "form",
                                     "button"});
  if (!markdown) return quorvel::core::fail("could not read or write the file: " + markdown.error().message);
  return std::string(quorvel::core::trim(*markdown));
}

}  // namespace quorvel::knowledge
