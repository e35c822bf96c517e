// The link commands through the dispatch, against the fake API server, which also serves the pages.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "transport/cloud.hpp"
#include "core/base64.hpp"
#include "core/texts.hpp"
#include "headless_app.hpp"
#include "knowledge/fetch.hpp"
#include "knowledge/store.hpp"
#include "state/knowledge.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;
namespace fs = std::filesystem;
namespace seam = knowledge::testing;
using records = core::knowledge::Link;

// The default address differs from the fake server's, so a test can tell the server's answer from
// the address that was fetched. The times 5 and 6 are the ones link() uses.
std::string link_json(std::string_view id, std::string_view file, std::string_view url = "https://example.com/") {
  return json{{"id", id}, {"url", url}, {"title", nullptr}, {"file", file}, {"fetchedAt", 5}, {"createdAt", 6}}.dump();
}

// The same link as link_json() describes, as the store holds it; the values follow the order of
// the struct's fields.
core::knowledge::Link link(std::string id, std::string file, std::string url = "https://example.com/") {
  return {std::move(id), std::move(url), std::nullopt, std::move(file), 5, 6};
}

// A page whose Markdown holds `letters` characters that are not white space, with title T.
std::string page_of(std::size_t letters) {
  // The script and the menu are there to be left out: for page_of(200) the expected text is 200
  // letters and nothing of "not text" or "menu".
  return "<html><head><title>T</title><script>var x = 'not text';</script></head><body><nav>menu</nav><p>" +
         std::string(letters, 'a') + "</p></body></html>";
}

Reply page_reply(std::string type, std::string body, unsigned status = 200) {
  Reply r{status, std::move(body)};
  r.headers = {{"content-type", std::move(type)}};
  return r;
}

Reply redirect(std::string location) {
  Reply r{302, ""};
  r.headers = {{"location", std::move(location)}};
  return r;
}

// Binary mode keeps the bytes as they are for the PDF comparison. A missing file reads as an empty
// string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A loopback listener that only counts: a connection made to it waits in its backlog.
class Listener {
 public:
  // The port is left at zero so that the system picks a free one. Non-blocking mode lets
  // was_connected() return at once when nobody has called.
  explicit Listener(int family) {
    fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_storage a{};
    socklen_t size = 0;
    if (family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *v4;
    } else {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
      v6->sin6_family = AF_INET6;
      v6->sin6_addr = in6addr_loopback;
      size = sizeof *v6;
    }
    // Failure leaves fd_ at -1 and the port at 0 instead of throwing, because a machine may have
    // no IPv6 loopback and the test can then leave that case out.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) != 0 || ::listen(fd_, 8) != 0) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return;
    }
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    // getsockname has just replaced the zero port by the one the system chose; it is in network
    // byte order.
    port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&a)->sin_port
                                    : reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool listening() const { return fd_ >= 0; }
  unsigned short port() const { return port_; }
  // Takes one waiting connection out of the backlog, so each call reports a connection once. With
  // an empty backlog or a closed listener accept4 fails and the answer is false.
  bool was_connected() const {
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return false;
    ::close(c);
    return true;
  }

 private:
  int fd_ = -1;
  unsigned short port_ = 0;
};

class LinksTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Starts from an empty seam: no made-up names and no loopback address let through.
  // pass_the_fake() replaces it where a test needs both.
  void SetUp() override { seam::set_fetch_seam(seam::FetchSeam{}); }
  // The seam, the own addresses and the timing outlive the fixture, so they are put back here;
  // otherwise a 300 ms limit set by one test would apply to the next.
  void TearDown() override {
    seam::set_fetch_seam(std::nullopt);
    seam::set_own_addresses(std::nullopt);
    knowledge::fetch_timing() = {};
  }

  // Each test calls this itself, first, because store(), links_folder() and the commands need the
  // running state.
  void start() {
    AppHarness::start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.knowledge_store = knowledge::Store::open(app().executor(), folder() / "knowledge", nullptr).value();
    });
  }
  std::string page(std::string_view path) { return fake().origin() + std::string(path); }
  knowledge::Store& store() { return *state()->knowledge_store; }
  fs::path links_folder() { return store().folder() / "links"; }

  // Adding and refreshing both save through this POST, so an empty result shows that neither sent
  // a page to the server.
  std::vector<testing::Recorded> saves() {
    std::vector<testing::Recorded> out;
    for (auto& r : fake().requests())
      if (r.method == "POST" && r.target == "/v1/orgs/o1/links") out.push_back(r);
    return out;
  }

  // The saved page sent to the server, with its data decoded.
  std::pair<json, std::string> sent() {
    // Expects exactly one save since the last forget_requests(). The early return keeps a test
    // that sent none from indexing an empty list.
    auto posted = saves();
    EXPECT_EQ(posted.size(), 1u);
    if (posted.empty()) return {};
    auto body = json::parse(posted[0].body);
    auto data = core::base64::decode(body["data"].get<std::string>());
    EXPECT_TRUE(data.has_value());
    return {body, data.value_or("")};
  }

  // The fake server's one loopback address may be reached for the assistant, as pages.test too.
  void pass_the_fake(std::vector<std::string> resolve = {}) {
    // Entries have the form name:port:address. The caller's names are kept and pages.test is
    // added, then the single address and port that may pass are named.
    const std::string port = std::to_string(fake().port());
    resolve.push_back("pages.test:" + port + ":127.0.0.1");
    seam::set_fetch_seam(seam::FetchSeam{std::move(resolve), "127.0.0.1:" + port});
  }

  quorvel::core::Result<records> fetch_for_assistant(std::string address) {
    // The lambda captures nothing and takes the address by value, so the string lives in the
    // coroutine's own frame across each suspension. With a capture, it would depend on the lambda
    // object staying alive.
    return testing::run_task(app().executor(), [](AppState& s, std::string address) -> Task<records> {
      QV_CO_TRY(auto scope, co_await s.service<state::Knowledge>().knowledge_scope());
      // The asker is what sets this apart from the add_link command: it turns on the refusal of
      // inside addresses.
      co_return co_await knowledge::fetch_link(*s.knowledge_store, scope, address, knowledge::Asker::assistant);
    }(*state(), std::move(address)));
  }
};

// One fetch and its expected end. A non-empty failure means that the command must fail with a
// sentence starting that way; otherwise body, extension and title describe the save.
struct PageCase {
  std::string name;
  std::vector<std::pair<std::string, std::vector<Reply>>> routes;  // the first is the address fetched
  std::string failure;                                            // "{}" stands for the address
  std::string body;                                               // the saved body; "{}" as above
  std::string extension = "md";
  std::optional<std::string> title;
};

// Replaces each "{}", so "# {}\n\nSaved from {}" receives the address twice. It ends because the
// addresses used contain no "{}" themselves.
std::string with_address(std::string text, const std::string& address) {
  for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, address);
  return text;
}

TEST_F(LinksTest, fetches_each_kind_of_page_and_refuses_what_it_cannot_read) {
  start();
  // The bytes include a zero, so the length is given explicitly; built from the pointer alone, the
  // string would stop after the first line. The minus one leaves out the literal's own terminator.
  static constexpr char pdf_bytes[] = "%PDF-1.7\n\0\x01\xff\xfe binary\r\n%%EOF";
  const std::string pdf(pdf_bytes, sizeof pdf_bytes - 1);
  // Exactly the limit, which must pass; a later case adds one byte and must fail.
  const std::string ten_mib(knowledge::largest_page, 'x');
  Reply no_type{200, page_of(200)};
  no_type.untyped = true;
  Reply cut{200, "<p>half"};
  cut.headers = {{"content-type", "text/html"}};
  // The connection ends before the body is complete, so the half page must count as a failure and
  // not as a short page.
  cut.cut_short = true;
  const std::string heading = "# T\n\nSaved from {}\n\n";
  // The edges sit side by side: 200 letters of HTML pass and 199 fail, while plain text has no
  // such minimum and "hello" is enough. The byte E9 is not valid UTF-8 by itself, so it becomes
  // U+FFFD whatever charset was declared. That page has no title, so the address takes its place
  // in the heading and the title sent is null.
  const std::vector<PageCase> cases{
      {"no content type is html", {{"/p", {no_type}}}, "", heading + std::string(200, 'a'), "md", "T"},
      {"199 characters are too few", {{"/p", {page_reply("text/html", page_of(199))}}},
       "{} has almost no text Quorvel can read: it may need a sign-in, or show its content with JavaScript; save "
       "its text as a file and upload that instead"},
      {"any charset is read as UTF-8",
       {{"/p", {page_reply("TEXT/HTML ; charset=windows-1252", "<p>caf\xe9 " + std::string(200, 'b') + "</p>")}}},
       "", "# {}\n\nSaved from {}\n\ncaf\uFFFD " + std::string(200, 'b')},
      {"a five-character text", {{"/p", {page_reply("text/plain", "hello")}}}, "", "Saved from {}\n\nhello"},
      {"markdown is text", {{"/p", {page_reply("text/markdown; charset=utf-8", "# x\n")}}}, "", "Saved from {}\n\n# x\n"},
      {"a pdf byte for byte", {{"/p", {page_reply("application/pdf", pdf)}}}, "", pdf, "pdf"},
      {"exactly 10 MiB", {{"/p", {page_reply("application/pdf", ten_mib)}}}, "", ten_mib, "pdf"},
      {"one byte more", {{"/p", {page_reply("application/pdf", ten_mib + "x")}}}, "{} is larger than 10 MB"},
      {"not found", {{"/p", {Reply::refusal(404, "gone")}}},
       "{} answered 404 Not Found: if it needs a sign-in, save its text as a file and upload that instead"},
      {"no standard phrase", {{"/p", {page_reply("text/html", "", 599)}}},
       "{} answered 599 <unknown status code>: if it needs a sign-in, save its text as a file and upload that instead"},
      {"json", {{"/p", {page_reply("application/json", "{}")}}},
       "{} is not a web page, text or a PDF (application/json), so Quorvel cannot read it"},
      {"a sign-in wall after a redirect",
       {{"/p", {redirect("/uas/authwall?trk=1")}}, {"/uas/authwall", {page_reply("text/html", page_of(300))}}},
       "{} needs a sign-in, so Quorvel cannot read it: save its text as a file and upload that instead"},
      {"a redirect keeps the address given",
       {{"/p", {redirect("/final")}}, {"/final", {page_reply("text/plain", "moved")}}}, "", "Saved from {}\n\nmoved"},
      {"a body cut short", {{"/p", {cut}}}, "could not open {}: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // saves() and sent() look at all recorded requests, so each case has to start with none.
    fake().forget_requests();
    for (const auto& [path, replies] : c.routes) fake().route("GET", path, replies);
    // Routed for the failing cases too, so that a save sent by mistake would be answered as usual
    // and show up in saves().
    fake().route("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", "l1." + c.extension)));
    const std::string address = page(c.routes[0].first);
    // Announcements pile up over the cases, so each one compares with the count before it.
    const auto heard = announced().size();
    auto answer = call("add_link", {{"url", address}});
    if (!c.failure.empty()) {
      ASSERT_FALSE(answer.ok);
      // Just the start is compared, because the sentence for a body cut short goes on with the
      // transport's own reason.
      EXPECT_TRUE(answer.sentence().starts_with(with_address(c.failure, address))) << answer.sentence();
      EXPECT_TRUE(saves().empty());
      EXPECT_EQ(announced().size(), heard);
      continue;
    }
    ASSERT_TRUE(answer.ok) << answer.sentence();
    auto [body, data] = sent();
    // Also holds after a redirect: the address saved is the one typed, not the one the page was
    // finally read from.
    EXPECT_EQ(body["url"], address);
    EXPECT_EQ(body["title"], c.title ? json(*c.title) : json(nullptr));
    EXPECT_EQ(body["extension"], c.extension);
    EXPECT_EQ(data, with_address(c.body, address));
    EXPECT_EQ(read(links_folder() / ("l1." + c.extension)), data);
    EXPECT_EQ(announced().size(), heard + 1);
    // Without this, the next case with the same extension could read a leftover file instead of
    // its own.
    fs::remove(links_folder() / ("l1." + c.extension));
  }
}

TEST_F(LinksTest, saves_the_page_sends_only_the_agent_and_keeps_the_link_first) {
  start();
  // l1 is already kept, in second place and with another file name, so the save must replace that
  // entry and move it to the front rather than add a third.
  store().set_kept_links({link("l0", "l0.md"), link("l1", "old.md")});
  fake().route("GET", "/about", page_reply("text/html", page_of(250)));
  fake().route("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", "l1.md", "https://saved.example/")));
  // Milliseconds since the epoch, the unit of fetchedAt, so the two can be compared directly.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();

  auto answer = call("add_link", {{"url", page("/about")}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  // The command answers with the link as the server returned it, including an address that is not
  // the one fetched.
  EXPECT_EQ(answer.value.dump(), link_json("l1", "l1.md", "https://saved.example/"));

  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  std::vector<std::string> names;
  for (const auto& [name, value] : requests[0].headers) names.push_back(name);
  // The page's server gets these two headers and nothing else, so neither the session token nor a
  // cookie goes along with the request.
  EXPECT_EQ(names, (std::vector<std::string>{"host", "user-agent"}));
  EXPECT_EQ(requests[0].header("user-agent"), knowledge::page_agent);
  auto [body, data] = sent();
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  // The order is checked as well as the names, since ordered_json keeps the keys as they arrived.
  EXPECT_EQ(keys, (std::vector<std::string>{"url", "title", "extension", "fetchedAt", "data"}));
  EXPECT_GE(body["fetchedAt"].get<std::int64_t>(), before);
  EXPECT_EQ(data, "# T\n\nSaved from " + page("/about") + "\n\n" + std::string(250, 'a'));
  EXPECT_EQ(read(links_folder() / "l1.md"), data);
  auto kept = store().kept_links();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, "l1");
  // The entry now has the new file name; "old.md" went with the entry that was replaced.
  EXPECT_EQ(kept[0].file, "l1.md");
  EXPECT_EQ(kept[1].id, "l0");
  // Only the finished body is ever in the folder.
  for (const auto& entry : fs::directory_iterator(links_folder()))
    EXPECT_EQ(entry.path().filename(), "l1.md");
}

TEST_F(LinksTest, keeps_a_link_whose_file_is_no_plain_name_without_writing_it) {
  start();
  fake().route("GET", "/p", page_reply("text/plain", "hello"));
  // A name with a separator, one that climbs out of the folder, and one with a control character.
  // The link is still kept with the name as received, but no body is written.
  for (const char* file : {"a/l1.md", "../l1.md", "l1\x01.md"}) {
    SCOPED_TRACE(file);
    fake().route("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", file)));
    auto answer = call("add_link", {{"url", page("/p")}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(store().kept_links().front().file, file);
    EXPECT_TRUE(fs::is_empty(links_folder()));
    // This is where "../l1.md" would land when joined to the links folder.
    EXPECT_FALSE(fs::exists(store().folder() / "l1.md"));
  }
}

TEST_F(LinksTest, leaves_the_kept_links_alone_when_the_local_body_cannot_be_written) {
  start();
  store().set_kept_links({link("l0", "l0.md")});
  // A plain file in place of the folder makes each write below it fail with "Not a directory",
  // whatever rights the test runs with.
  fs::remove_all(links_folder());
  std::ofstream(links_folder()) << "a file where the folder was";
  fake().route("GET", "/p", page_reply("text/plain", "hello"));
  fake().route("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", "l1.md")));
  auto answer = call("add_link", {{"url", page("/p")}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.sentence(), "could not read or write the file: Not a directory");
  // The save reached the server before the local write failed, so the server has the link although
  // the command reports an error and the kept list stays as it was.
  EXPECT_EQ(saves().size(), 1u);
  ASSERT_EQ(store().kept_links().size(), 1u);
  EXPECT_EQ(store().kept_links()[0].id, "l0");
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

TEST_F(LinksTest, gives_up_on_a_page_that_takes_longer_than_the_limit) {
  start();
  // Limits the whole fetch to 300 ms; the reply is held back until release(), so the limit is what
  // ends it.
  knowledge::fetch_timing().whole = std::chrono::milliseconds(300);
  Reply slow = page_reply("text/plain", "late");
  slow.hold = "never";
  fake().route("GET", "/slow", slow);
  auto answer = call("add_link", {{"url", page("/slow")}});
  // Released before the assertions, because a failing ASSERT returns at once and would leave the
  // reply held.
  fake().release("never");
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.sentence().starts_with("could not open " + page("/slow") + ": ")) << answer.sentence();
  EXPECT_TRUE(saves().empty());
}

TEST_F(LinksTest, refuses_a_typed_address_that_is_no_web_address_before_anything_is_sent) {
  start();
  // The sentence quotes the address trimmed, so " localhost:8080 " is reported without its blanks.
  // The last one has the right scheme and is refused all the same.
  for (const char* typed : {" localhost:8080 ", "ftp://example.com/a", "http://[::1]/"}) {
    auto answer = call("add_link", {{"url", typed}});
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.sentence(), std::string(core::trim(typed)) + " is not a web address");
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(LinksTest, refreshes_a_kept_link_from_the_address_the_server_keeps) {
  start();
  // The link exists just in the server's answer: the local store starts without it, so the address
  // must come from the request for the knowledge list.
  const std::string kept = json{{"files", json::array()},
                                {"links", json::array({json::parse(link_json("l1", "l1.md", page("/kept")))})}}
                               .dump();
  fake().route("GET", "/v1/orgs/o1/knowledge", Reply::json(200, kept));
  fake().route("GET", "/kept", page_reply("text/plain", "fresh"));
  fake().route("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", "l1.md", page("/kept"))));

  auto unknown = call("refresh_link", {{"id", "zz"}});
  ASSERT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.sentence(), "no link zz");
  EXPECT_TRUE(saves().empty());

  auto refreshed = call("refresh_link", {{"id", "l1"}});
  ASSERT_TRUE(refreshed.ok) << refreshed.sentence();
  // The failed call for "zz" saved nothing, so the one save that sent() expects is this refresh.
  auto [body, data] = sent();
  EXPECT_EQ(body["url"], page("/kept"));
  EXPECT_EQ(data, "Saved from " + page("/kept") + "\n\nfresh");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["knowledge"])"});
}

TEST_F(LinksTest, removes_the_local_copy_only_when_the_server_removed_the_link) {
  start();
  store().set_kept_links({link("l1", "l1.md"), link("l2", "l2.md")});
  for (const char* file : {"l1.md", "l2.md"}) std::ofstream(links_folder() / file) << "body";
  fake().route("DELETE", "/v1/orgs/o1/links/l1", Reply::no_content());
  // A 404 on removal becomes the value false and not an error, and the local file and entry stay.
  fake().route("DELETE", "/v1/orgs/o1/links/l2", Reply::refusal(404, "no such link"));

  auto missing = call("remove_link", {{"id", "l2"}});
  ASSERT_TRUE(missing.ok) << missing.sentence();
  EXPECT_EQ(missing.value, json(false));
  EXPECT_TRUE(fs::exists(links_folder() / "l2.md"));
  EXPECT_EQ(store().kept_links().size(), 2u);

  auto removed = call("remove_link", {{"id", "l1"}});
  ASSERT_TRUE(removed.ok) << removed.sentence();
  EXPECT_EQ(removed.value, json(true));
  EXPECT_FALSE(fs::exists(links_folder() / "l1.md"));
  ASSERT_EQ(store().kept_links().size(), 1u);
  EXPECT_EQ(store().kept_links()[0].id, "l2");
  // Both calls announce a change, also the one that removed nothing.
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["knowledge"])"));
}

// For the assistant, addresses inside this computer or its network are refused before a socket is
// opened: the names resolve through the seam, and loopback listeners show that nothing connected.
TEST_F(LinksTest, refuses_inside_addresses_for_the_assistant_before_connecting_also_after_a_redirect) {
  start();
  // A connection the guard let through would wait for an answer that never comes.
  knowledge::fetch_timing().whole = std::chrono::seconds(5);
  Listener v4(AF_INET), v6(AF_INET6);
  // IPv4 loopback is required; the IPv6 listener may be missing, and its address is then left out
  // of the list below.
  ASSERT_TRUE(v4.listening());
  const std::string fake_port = std::to_string(fake().port());
  const std::string v4_port = std::to_string(v4.port());
  // One name for each kind of range: loopback, private, link-local, documentation, benchmarking
  // and multicast. Only inside.test leads to a listener; for the others the exact sentence tells a
  // refusal from a failed connection.
  pass_the_fake({"inside.test:" + v4_port + ":127.0.0.1", "intranet.test:80:10.0.0.5",
                 "metadata.test:80:169.254.169.254", "docs.test:80:192.0.2.2", "bench.test:80:198.18.0.1",
                 "group.test:80:224.0.0.251"});
  std::vector<std::string> inside{"http://inside.test:" + v4_port + "/", "http://intranet.test/",
                                  "http://metadata.test/latest/meta-data/", "http://docs.test/", "http://bench.test/",
                                  "http://group.test/"};
  // An address written as a literal needs no name lookup, so this case covers a check that does
  // not depend on resolving.
  if (v6.listening()) inside.push_back("http://[::1]:" + std::to_string(v6.port()) + "/");
  for (const auto& address : inside) {
    // Each address is tried directly and as the target of a redirect from a page that may be
    // fetched, so the check has to be made again at each hop.
    for (bool redirected : {false, true}) {
      SCOPED_TRACE(address + (redirected ? " after a redirect" : ""));
      fake().forget_requests();
      fake().route("GET", "/hop", redirect(address));
      auto fetched = fetch_for_assistant(redirected ? "http://pages.test:" + fake_port + "/hop" : address);
      ASSERT_FALSE(fetched.ok());
      // After a redirect too, the sentence names the inside address and not the page that pointed
      // to it.
      EXPECT_EQ(fetched.error().message,
                address + " points into this computer or its local network, which Quorvel does not fetch for the assistant");
      // One request for /hop shows that the redirect was really followed up to the refusal, and
      // none that the direct case went nowhere near the fake server.
      EXPECT_EQ(fake().count("GET", "/hop"), redirected ? 1u : 0u);
      EXPECT_FALSE(v4.was_connected());
      // Asks the IPv6 listener just when there is one.
      EXPECT_FALSE(v6.listening() && v6.was_connected());
      EXPECT_TRUE(saves().empty());
    }
  }
  // The one loopback address the seam lets through is fetched as any public page.
  fake().route("GET", "/fine", page_reply("text/plain", "fine"));
  fake().route("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", "l1.md")));
  auto fine = fetch_for_assistant("http://pages.test:" + fake_port + "/fine");
  ASSERT_TRUE(fine.ok()) << fine.error().message;
}

// An address of this computer's own interfaces is refused whatever its range, before any connection:
// here the computer is said to have the one loopback address the seam otherwise lets through.
TEST_F(LinksTest, refuses_this_computers_own_addresses_for_the_assistant_before_connecting) {
  start();
  pass_the_fake();
  fake().route("GET", "/fine", page_reply("text/plain", "fine"));
  fake().route("POST", "/v1/orgs/o1/links", Reply::json(200, link_json("l1", "l1.md")));
  const std::string address = "http://pages.test:" + std::to_string(fake().port()) + "/fine";
  seam::set_own_addresses(std::vector<std::string>{"192.0.2.2", "127.0.0.1"});
  auto refused = fetch_for_assistant(address);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            address + " points into this computer or its local network, which Quorvel does not fetch for the assistant");
  EXPECT_EQ(fake().count("GET", "/fine"), 0u);
  EXPECT_TRUE(saves().empty());
  // The member's own fetches keep their rules.
  auto window = call("add_link", {{"url", address}});
  // add_link fetches the same address although it is one of the computer's own: the rule depends
  // on who asks.
  ASSERT_TRUE(window.ok) << window.sentence();
  EXPECT_EQ(fake().count("GET", "/fine"), 1u);

  // With other addresses, the same page is fetched for the assistant too.
  seam::set_own_addresses(std::vector<std::string>{"192.0.2.2"});
  auto fine = fetch_for_assistant(address);
  ASSERT_TRUE(fine.ok()) << fine.error().message;
  // Requests are not forgotten in this test, so the count is the member's fetch plus this one.
  EXPECT_EQ(fake().count("GET", "/fine"), 2u);
}

TEST_F(LinksTest, follows_only_http_and_https_redirects) {
  start();
  // Lets the fake's loopback address through for the assistant; otherwise its fetch would be
  // refused before it ever saw the redirect.
  pass_the_fake();
  for (const char* location : {"ftp://files.example.com/a.pdf", "file:///etc/passwd", "gopher://example.com/"}) {
    SCOPED_TRACE(location);
    fake().route("GET", "/hop", redirect(location));
    const std::string address = page("/hop");
    auto window = call("add_link", {{"url", address}});
    auto assistant = fetch_for_assistant(address);
    // If the assistant's fetch succeeded, the empty string stands in for its sentence and fails
    // the check below. Both sentences name the address asked for, not the redirect's target.
    for (const auto& sentence : {window.sentence(), assistant.ok() ? std::string() : assistant.error().message})
      EXPECT_TRUE(sentence.starts_with("could not open " + address + ": ")) << sentence;
    EXPECT_TRUE(saves().empty());
  }
}

TEST_F(LinksTest, fetches_an_address_the_server_keeps_over_http_and_https_only) {
  start();
  // Neither address was typed, so the check made on typed ones does not apply and the sentence
  // differs: "could not open" instead of "is not a web address".
  for (const char* kept_url : {"file:///etc/passwd", "ftp://files.example.com/a.pdf"}) {
    SCOPED_TRACE(kept_url);
    const std::string kept =
        json{{"files", json::array()}, {"links", json::array({json::parse(link_json("l1", "l1.md", kept_url))})}}.dump();
    fake().route("GET", "/v1/orgs/o1/knowledge", Reply::json(200, kept));
    auto refreshed = call("refresh_link", {{"id", "l1"}});
    ASSERT_FALSE(refreshed.ok);
    EXPECT_TRUE(refreshed.sentence().starts_with("could not open " + std::string(kept_url) + ": ")) << refreshed.sentence();
    EXPECT_TRUE(saves().empty());
  }
  // A refresh that fails announces nothing, unlike a removal that finds no link.
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::commands
