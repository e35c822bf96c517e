// The knowledge tools as the main catalogue registers them, called as the MCP server calls them,
// against the fake API server, on real folders in the test's own folder. The use-cases' own rules
// are the commands' tests; these hold what the tools add: the assistant's road, their answers and
// the one use-case only the tools reach, a file given as text.

#include "mcp/knowledge.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/base64.hpp"
#include "headless_app.hpp"
#include "knowledge/fetch.hpp"
#include "knowledge/store.hpp"
#include "mcp/main_router.hpp"
#include "state/shared.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"
#include "support/wait.hpp"

namespace quorvel::mcp {
namespace {

namespace fs = std::filesystem;
namespace seam = quorvel::knowledge::testing;
using Json = nlohmann::ordered_json;
using testing::Reply;

// Must match the org given to start() in SetUp.
const std::string org = "/v1/orgs/o1";
// Follows the folder's resolved path in the refusal, not the path as it was typed.
const std::string hidden_tail =
    " is a hidden folder or inside one, where keys and tokens tend to live: the AI engine may not read it";
const std::string too_wide =
    "choose a folder that holds only what the AI engine may read about you, not your whole disk, your home folder or "
    "Quorvel's own data";
// A saved folder that does not exist on this machine. Adding or removing another folder must leave
// it in the list.
const std::string elsewhere = "/on/another/device";

// The same shape answers both reading and saving the settings; null instructions mean that none
// are saved.
Json settings_with(const std::vector<std::string>& folders, const Json& instructions = nullptr) {
  Json settings = Json::parse(
      R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
      R"("advanced":false,"timeZone":"UTC","pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})");
  settings["folders"] = folders;
  settings["instructions"] = instructions;
  return settings;
}

// Serves as the server's listing and as the tool's expected answer, since a link passes through
// with the same fields. Its page is kept as the id plus ".md".
Json link_of(const std::string& id, const std::string& url) {
  return {{"id", id}, {"url", url}, {"title", nullptr}, {"file", id + ".md"}, {"fetchedAt", 2}, {"createdAt", 1}};
}

// Binary mode keeps the bytes as given on every platform. The stream is a temporary, so the file
// is closed, and complete, when this returns.
void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sets the headers as a whole, so the page declares plain text and nothing else.
Reply text_page(std::string body) {
  Reply r{200, std::move(body)};
  r.headers = {{"content-type", "text/plain; charset=utf-8"}};
  return r;
}

// The member's folders are under "home"; the application's data folder, which holds the knowledge
// folder, is beside it, so that no chosen folder lies inside it.
class KnowledgeTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  KnowledgeTools() : ToolHarness(&main_tool_router) {}

  void SetUp() override {
    // The tools answer resolved paths, so the expected ones must start from a resolved base too,
    // or a symlinked temporary folder would make them differ.
    base = fs::canonical(folder());
    home = base / "home";
    data = base / "data";
    // The callback reads data, so the paths above must be set before start().
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.knowledge_store = quorvel::knowledge::Store::open(app().executor(), data / "knowledge", nullptr).value();
    });
  }
  // The seam is set by a free function and outlives the fixture. Clearing it here, which also
  // happens after a failed assertion, keeps it from reaching the next test.
  void TearDown() override { seam::set_fetch_seam(std::nullopt); }

  // The server's side of a refresh of the mirror: the member's settings and the kept listing.
  void serve(const std::vector<std::string>& folders, const Json& kept = {{"files", Json::array()}, {"links", Json::array()}},
             const Json& instructions = nullptr) {
    // Calling serve() again replaces both answers, which is how a test moves the server on to a
    // later state.
    fake().route("GET", org + "/me/settings", Reply::json(200, settings_with(folders, instructions).dump()));
    fake().route("GET", org + "/knowledge", Reply::json(200, kept.dump()));
  }

  fs::path files() { return data / "knowledge" / "files"; }

  // Every request but the reads, as "METHOD target".
  std::vector<std::string> writes() {
    // Leaves the log as it is; a test that wants only later requests calls forget_requests()
    // first.
    std::vector<std::string> out;
    for (const auto& r : fake().requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target);
    return out;
  }
  std::vector<Json> bodies_of(std::string_view method, const std::string& target) {
    std::vector<Json> out;
    // The target must be equal, query included, and the body of a match must be JSON, or the parse
    // throws.
    for (const auto& r : fake().requests())
      if (r.method == method && r.target == target) out.push_back(Json::parse(r.body));
    return out;
  }

  fs::path base, home, data;
};

TEST_F(KnowledgeTools, get_knowledge_answers_every_part_and_ignores_the_arguments_it_is_given) {
  // Nothing kept yet: null instructions and three empty lists, none of them left out.
  serve({});
  // Compared as text, which also pins the order of the fields.
  EXPECT_EQ(answer("get_knowledge", Json::object()).dump(),
            R"({"instructions":null,"folders":[],"files":[],"links":[]})");

  // Of these three files two are counted: .md, and .TXT whatever its case, but not .docx.
  write(home / "notes" / "a.md", "a");
  write(home / "notes" / "B.TXT", "b");
  write(home / "notes" / "c.docx", "c");
  write(files() / "cv.md", "12345");
  const auto notes = (home / "notes").string();
  // Never created, so it is still listed, but as not found and with 0 files.
  const auto gone = (home / "gone").string();
  serve({notes, gone},
        {{"files", {{{"name", "cv.md"}, {"bytes", 5}, {"updatedAt", 1}}}},
         {"links", {link_of("l1", "https://example.com/about")}}},
        "Be brief.");
  fake().route("GET", org + "/links/l1/body", Reply::json(200, Json{{"data", "IyBB"}}.dump()));
  // The listing's "bytes" is answered as "size", and a file's updatedAt is left out.
  const Json expected = {{"instructions", "Be brief."},
                         {"folders",
                          {{{"path", notes}, {"found", true}, {"files", 2}},
                           {{"path", gone}, {"found", false}, {"files", 0}}}},
                         {"files", {{{"name", "cv.md"}, {"size", 5}}}},
                         {"links", {link_of("l1", "https://example.com/about")}}};
  for (const Json& arguments : {Json::object(), Json{{"path", "/ignored"}, {"fields", 3}}}) {
    SCOPED_TRACE(arguments.dump());
    EXPECT_EQ(answer("get_knowledge", arguments), expected);
  }
  // Asking may read from the server but must change nothing there and announce nothing.
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(KnowledgeTools, set_instructions_saves_the_text_trimmed_or_removes_it_and_answers_saved) {
  fake().route("PUT", org + "/me/settings", Reply::json(200, settings_with({}).dump()));
  // Blanks are trimmed at both ends, Unicode ones included. Text that is empty after that is sent
  // as null, which removes the instructions.
  const std::pair<const char*, Json> cases[] = {
      {"  Write in English.\n", "Write in English."},
      {"\u00a0\u2003Sign as Maya.\u3000", "Sign as Maya."},
      {" \n\t ", nullptr},
      {"", nullptr},
  };
  for (const auto& [text, kept] : cases) {
    SCOPED_TRACE(text);
    // Clears the log for each case, so the check below sees that case's PUT alone.
    fake().forget_requests();
    EXPECT_EQ(answer("set_instructions", {{"text", text}}), (Json{{"message", "Saved."}}));
    // The body holds only "instructions", so the member's other settings are not written along
    // with it.
    EXPECT_EQ(bodies_of("PUT", org + "/me/settings"), std::vector<Json>{(Json{{"instructions", kept}})});
  }
  EXPECT_EQ(announced(), std::vector<std::string>(std::size(cases), R"(["settings"])"));

  fake().route("PUT", org + "/me/settings", Reply::refusal(403, "Only you can change your settings."));
  EXPECT_EQ(failure("set_instructions", {{"text", "x"}}), "Only you can change your settings.");
  // Still the count of the four saves: the refused one announced nothing.
  EXPECT_EQ(announced_since().size(), std::size(cases));
}

TEST_F(KnowledgeTools, add_knowledge_folder_keeps_the_assistant_out_of_hidden_and_too_wide_folders) {
  // These exist, so they are refused for what they are and not for being missing.
  for (auto sub : {".ssh", ".config/notes", "notes"}) fs::create_directories(home / sub);
  fs::create_directories(data / "knowledge" / "files");
  serve({elsewhere});
  // "~" is not expanded, so "~/.ssh" is simply no folder. Other paths are trimmed and resolved
  // before they are judged: home/.ssh/../notes/../.ssh comes out as home/.ssh. The data folder is
  // refused both above the knowledge folder and inside it.
  const std::pair<std::string, std::string> refused[] = {
      {"~/.ssh", "~/.ssh is not a folder"},
      {" " + (home / ".ssh").string() + "\n", (home / ".ssh").string() + hidden_tail},
      {(home / ".config" / "notes").string(), (home / ".config" / "notes").string() + hidden_tail},
      {(home / ".ssh" / "..").string() + "/notes/../.ssh", (home / ".ssh").string() + hidden_tail},
      {"/", too_wide},
      {data.string(), too_wide},
      {(data / "knowledge" / "files").string(), too_wide},
      {(home / "gone").string(), (home / "gone").string() + " is not a folder"},
  };
  for (const auto& [path, sentence] : refused) EXPECT_EQ(failure("add_knowledge_folder", {{"path", path}}), sentence) << path;
  // Refused before the settings are even read, although serve() had them ready.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(KnowledgeTools, the_folder_tools_add_the_canonical_path_and_remove_only_an_equal_one) {
  write(home / "notes" / "a.md", "a");
  write(home / "notes" / "b.pdf", "b");
  // The folder is added through this link, yet the answer and the saved list name home/notes, the
  // place it leads to.
  fs::create_directory_symlink(home / "notes", home / "linked");
  const auto notes = (home / "notes").string();
  serve({elsewhere});
  fake().route("PUT", org + "/me/settings", Reply::json(200, settings_with({elsewhere, notes}).dump()));

  const Json added = {{"path", notes}, {"found", true}, {"files", 2}};
  EXPECT_EQ(answer("add_knowledge_folder", {{"path", "\t" + (home / "linked").string() + " "}}), added);
  // A save sends the whole list, so the folder from the other device has to be in it or it would
  // be lost.
  EXPECT_EQ(bodies_of("PUT", org + "/me/settings"), std::vector<Json>{(Json{{"folders", Json::array({elsewhere, notes})}})});

  // From here on the server holds both folders, as if the save above had taken effect.
  serve({elsewhere, notes});
  fake().forget_requests();
  // Removing compares the text exactly, unlike adding, which trims and resolves: a trailing slash
  // or a leading space matches nothing.
  const std::pair<std::string, bool> removals[] = {{notes + "/", false}, {" " + notes, false}, {notes, true}};
  for (const auto& [path, changed] : removals)
    EXPECT_EQ(answer("remove_knowledge_folder", {{"path", path}}), (Json{{"changed", changed}})) << path;
  // Three calls but one PUT: a path that matches nothing saves nothing.
  EXPECT_EQ(bodies_of("PUT", org + "/me/settings"), std::vector<Json>{(Json{{"folders", Json::array({elsewhere})}})});
  EXPECT_TRUE(fs::exists(home / "notes" / "a.md"));
  // One for the add and one for each of the three removals, including the two that changed
  // nothing.
  EXPECT_EQ(announced(), std::vector<std::string>(1 + std::size(removals), R"(["knowledge"])"));
}

TEST_F(KnowledgeTools, add_knowledge_file_keeps_the_text_under_the_first_free_name) {
  Json listed = Json::array();
  // Both names are taken, here and in the listing, so "notes (3).md" is the first one free.
  for (const char* name : {"notes.md", "notes (2).md"}) {
    write(files() / name, "old");
    listed.push_back({{"name", name}, {"bytes", 3}, {"updatedAt", 1}});
  }
  serve({}, {{"files", listed}, {"links", Json::array()}});
  // The reply's name and size are deliberately not those sent; the answer below must come from the
  // file itself.
  fake().route("PUT", org + "/files", Reply::json(200, R"({"name":"x","bytes":3,"updatedAt":2})"));

  // Four letters but five bytes, since the é takes two in UTF-8.
  EXPECT_EQ(answer("add_knowledge_file", {{"name", "notes.md"}, {"text", "Café"}}),
            (Json{{"name", "notes (3).md"}, {"size", 5}}));
  EXPECT_EQ(bodies_of("PUT", org + "/files"),
            std::vector<Json>{(Json{{"name", "notes (3).md"}, {"data", core::base64::encode("Café")}})});
  EXPECT_EQ(testing::slurp(files() / "notes (3).md"), "Café");
  // The file that already had the name is not overwritten.
  EXPECT_EQ(testing::slurp(files() / "notes.md"), "old");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["knowledge"])"});
}

TEST_F(KnowledgeTools, add_knowledge_file_counts_its_bound_in_utf8_bytes_and_refuses_before_sending) {
  serve({});
  fake().route("PUT", org + "/files", Reply::json(200, R"({"name":"x","bytes":1,"updatedAt":2})"));
  // Two bytes a letter: as many letters as half the bound fill it exactly.
  std::string full;
  full.reserve(10'485'760);
  // 5,242,880 letters of two bytes make 10,485,760 bytes, which is 10 * 1024 * 1024.
  for (int i = 0; i < 5'242'880; ++i) full += "é";
  // Also catches a source file that was not compiled as UTF-8, where the é would have another
  // length.
  ASSERT_EQ(full.size(), 10'485'760u);
  // The bound is inclusive: a file of exactly 10 MB is saved.
  EXPECT_EQ(answer("add_knowledge_file", {{"name", "full.md"}, {"text", full}}),
            (Json{{"name", "full.md"}, {"size", 10'485'760}}));
  EXPECT_EQ(fs::file_size(files() / "full.md"), 10'485'760u);
  fake().forget_requests();

  // One case for each rule: a byte over the bound, an extension that is not read, no extension, a
  // path separator and a leading dot.
  const std::pair<std::string, std::string> refused[] = {
      {"over.md", "over.md is larger than 10 MB"},
      {"cv.docx", "Quorvel reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not cv.docx"},
      {"notes", "Quorvel reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not notes"},
      {"a/b.md", R"("a/b.md" is not a file name Quorvel can use)"},
      {".notes.md", R"(".notes.md" is not a file name Quorvel can use)"},
  };
  for (const auto& [name, sentence] : refused) {
    // Only the first case needs the large text; the others are refused for their name, whatever
    // they hold.
    auto text = name == "over.md" ? full + "a" : std::string("x");
    EXPECT_EQ(failure("add_knowledge_file", {{"name", name}, {"text", std::move(text)}}), sentence) << name;
    EXPECT_FALSE(fs::exists(files() / name)) << name;
  }
  EXPECT_TRUE(writes().empty());

  // A refused upload leaves no copy here and announces nothing.
  fake().route("PUT", org + "/files", Reply::refusal(413, "That file is too large for your plan."));
  // The name and size pass here, so it is the server that refuses, and its sentence is passed on.
  EXPECT_EQ(failure("add_knowledge_file", {{"name", "talk.txt"}, {"text", "hello"}}),
            "That file is too large for your plan.");
  EXPECT_FALSE(fs::exists(files() / "talk.txt"));
  // The one announcement is that of full.md.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["knowledge"])"});
}

TEST_F(KnowledgeTools, the_removals_answer_whether_the_server_had_it) {
  serve({}, {{"files", Json::array()}, {"links", {link_of("l1", "https://example.com/")}}});
  fake().route("GET", org + "/links/l1/body", Reply::json(200, Json{{"data", "IyBB"}}.dump()));
  // Without this call the page would not be on disk, and the check at the end that it is gone
  // would prove nothing.
  answer("get_knowledge", Json::object());  // the link's page is kept here
  ASSERT_TRUE(fs::exists(data / "knowledge" / "links" / "l1.md"));
  write(files() / "cv.pdf", "x");
  fake().forget_requests();
  // The two replies are given in turn: the first removal succeeds and the second meets a 404. The
  // dot in the name is sent as %2E, so the routed target must have it too.
  fake().route("DELETE", org + "/files?name=cv%2Epdf", {Reply::no_content(), Reply::refusal(404, "No such file.")});
  fake().route("DELETE", org + "/links/l1", {Reply::no_content(), Reply::refusal(404, "No such link.")});

  struct Case {
    const char* tool;
    Json arguments;
    bool changed;
  };
  // A 404 is answered as unchanged, not as a failure. "../cv.pdf" is unchanged as well, but
  // without a request.
  const Case cases[] = {
      {"remove_knowledge_file", {{"name", "cv.pdf"}}, true},
      {"remove_knowledge_file", {{"name", "cv.pdf"}}, false},
      {"remove_knowledge_file", {{"name", "../cv.pdf"}}, false},
      {"remove_link", {{"id", "l1"}}, true},
      {"remove_link", {{"id", "l1"}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.tool, c.arguments), (Json{{"changed", c.changed}})) << c.tool;
  // Four requests for five calls, because the name with a path in it is never sent.
  EXPECT_EQ(writes(), (std::vector<std::string>{"DELETE " + org + "/files?name=cv%2Epdf",
                                                "DELETE " + org + "/files?name=cv%2Epdf", "DELETE " + org + "/links/l1",
                                                "DELETE " + org + "/links/l1"}));
  EXPECT_FALSE(fs::exists(files() / "cv.pdf"));
  EXPECT_FALSE(fs::exists(data / "knowledge" / "links" / "l1.md"));
  // Each of the five calls announces, whether or not it changed anything.
  EXPECT_EQ(announced(), std::vector<std::string>(std::size(cases), R"(["knowledge"])"));
}

TEST_F(KnowledgeTools, the_link_tools_fetch_only_public_addresses_for_the_assistant) {
  const std::string port = std::to_string(fake().port());
  const std::string inside = "http://127.0.0.1:" + port + "/about";
  const std::string refusal =
      inside + " points into this computer or its local network, which Quorvel does not fetch for the assistant";
  fake().route("GET", "/about", text_page("About Maya."));
  // Link l1 is already saved with a local address, so a refresh has to check the address again and
  // not rely on its having been saved.
  fake().route("GET", org + "/knowledge",
               Reply::json(200, Json{{"files", Json::array()}, {"links", {link_of("l1", inside)}}}.dump()));

  EXPECT_EQ(failure("add_link", {{"url", inside}}), refusal);
  EXPECT_EQ(failure("refresh_link", {{"id", "l1"}}), refusal);
  // Ids are compared with their case: L1 is not l1.
  EXPECT_EQ(failure("refresh_link", {{"id", "L1"}}), "no link L1");
  // Without a scheme this is refused as no web address at all, before the question of where it
  // points.
  EXPECT_EQ(failure("add_link", {{"url", "  localhost/about "}}), "localhost/about is not a web address");
  // The page was served and ready, so a count of zero shows that the refusal comes before any
  // fetch.
  EXPECT_EQ(fake().count("GET", "/about"), 0u);
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(announced().empty());

  // The seam lets the fake's own address through, as a public page's would be.
  seam::set_fetch_seam(seam::FetchSeam{{"pages.test:" + port + ":127.0.0.1"}, "127.0.0.1:" + port});
  // A made-up host name that the seam leads to the fake server.
  const std::string page = "http://pages.test:" + port + "/about";
  const Json saved = link_of("l2", page);
  fake().route("POST", org + "/links", Reply::json(200, saved.dump()));
  EXPECT_EQ(answer("add_link", {{"url", page}}), saved);
  const auto posted = bodies_of("POST", org + "/links");
  // Fatal, because the lines below index the first body.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["url"], page);
  // The saved text begins with a line naming the page it came from, then a blank line and the
  // page's own text.
  EXPECT_EQ(core::base64::decode(posted[0]["data"].get<std::string>()).value_or(""),
            "Saved from " + page + "\n\nAbout Maya.");
  // The copy kept here holds the same text as the upload and is named by l2, the id the server
  // gave in its reply.
  EXPECT_EQ(testing::slurp(data / "knowledge" / "links" / "l2.md"), "Saved from " + page + "\n\nAbout Maya.");
  // The refused calls at the start announced nothing, so this is the one successful add.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["knowledge"])"});
}

}  // namespace
}  // namespace quorvel::mcp
