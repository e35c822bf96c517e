// The real window and web view on the test display, with the embedded fallback page and fakes in
// place of the dispatch and of the API client's byte fetch.

#include "shell/gtk.window.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/memory.hpp"
#include "runtime/answering.hpp"
#include "runtime/runtime.hpp"
#include "shell/gtk.hpp"
#include "shell/gtk.main_thread.hpp"
#include "shell/gtk.testing.hpp"
#include "shell/window_state.hpp"

namespace quorvel::shell {
namespace {

using json = nlohmann::ordered_json;
using testing::pump_for;
using testing::pump_until;
using testing::run_in_page;

// Stands in for the command dispatch: answers from a task, as the real one does for most commands.
struct FakeDispatch {
  // Guards `calls`. Tests poll count() through it, and read `calls` directly only once the calls
  // they expect have been counted or answered.
  std::mutex lock;
  std::vector<commands::Call> calls;
  // Set by the fixture's SetUp before a window can call the dispatch; each answer is posted here.
  asio::any_io_executor executor;

  // The returned function holds a bare pointer to this fake, so the fake must outlive the window
  // that was given it. False means there is no such command, which the page sees as a 404; true
  // means an answer will follow through `respond`.
  Dispatch as_dispatch() {
    return [this](commands::Call& call) {
      // Returns before anything is recorded, so an unknown command never shows up in count().
      if (call.name == "nope") return false;
      {
        std::lock_guard g(lock);
        calls.push_back(call);
        calls.back().respond = nullptr;  // the answer goes out below, once
      }
      // `call` is only borrowed, so the posted task gets its own copies of the name and value, and
      // `respond` is moved into it. The recording above has to come first, while the call is still
      // whole.
      std::string command = call.name;
      // Only a JSON payload is echoed. A raw body is answered with {"echo": null}, and its test
      // looks at the recorded call instead.
      json value = std::holds_alternative<json>(call.payload) ? std::get<json>(call.payload) : json(nullptr);
      asio::post(executor, [command, value, answer = std::move(call.respond)] {
        if (command == "fail") answer(commands::Answer::failure("It went wrong."));
        else answer(commands::Answer::success(json{{"echo", value}}));
      });
      return true;
    };
  }
  // Takes the lock so that a test can poll it while calls are still being recorded.
  std::size_t count() {
    std::lock_guard g(lock);
    return calls.size();
  }
};

// One source that succeeds and one that fails, so that both outcomes of the files scheme can be
// seen from the page.
class FakeServerFiles : public protocol::Sources {
 public:
  // The id is put into the body, so a test can tell which id the scheme took from the address:
  // "asset-1" comes back as "bytes of asset-1".
  Task<protocol::Fetched> asset_bytes(std::string id, std::optional<std::string>) override {
    co_return protocol::Fetched{200, "text/plain", std::nullopt, "bytes of " + id};
  }
  // Fails rather than returning a status; the page is expected to see this as a 404.
  Task<protocol::Fetched> member_picture(std::string) override {
    co_return quorvel::core::fail("Choose the org you work in first.");
  }
};

// Owns everything a window leans on: the runtime, the main-thread hand-off, the fake dispatch and
// the fake files. start() wires them into the options, so they must all stay alive until the
// window is gone. One window is held at a time.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp at once and leaves `main_` null; TearDown still runs and has to
    // cope with that.
    if (!testing::gtk_ready()) GTEST_SKIP() << "no display";
    main_ = std::make_unique<GtkMainThread>();
    dispatch_.executor = runtime_.executor();
  }

  // Builds the window and starts loading its page, shown or left hidden.
  MainWindow& start(WindowOptions extra, bool shown) {
    // The fields set below replace whatever the caller passed. The others, such as `answering`,
    // `state_file` and `on_facts`, go through as given.
    WindowOptions o = std::move(extra);
    o.assets = assets::fallback();
    o.dispatch = dispatch_.as_dispatch();
    o.executor = runtime_.executor();
    o.main = main_.get();
    // Filled in only when the caller left the function empty. A caller's function that returns a
    // null pointer is not empty, so it is kept; the 503 test depends on this difference.
    if (!o.server_files) o.server_files = [this] { return server_files_; };
    o.open_outside = [this](const std::string& uri) { opened_.push_back(uri); };
    window_ = std::make_unique<MainWindow>(std::move(o));
    // The main loop is not pumped here between load() and show(). The "shown from the start" case
    // relies on that: its page must not be seen waiting at any time.
    window_->load();
    if (shown) window_->show();
    return *window_;
  }

  // Waits for the page to load; the fallback page marks itself connected.
  void expect_connected() {
    // Two waits in a row: first for the web view to finish loading, then for the page's own script
    // to report that it reached the app. The second can come later than the first.
    bool connected = pump_until([&] {
      return !webkit_web_view_is_loading(window_->web_view());
    });
    EXPECT_TRUE(connected);
    // The page polls its own text at most 200 times, 25 ms apart, so about 5 seconds. After that
    // it returns whatever text is there, and the comparison below shows it.
    auto state = run_in_page(window_->web_view(), R"(
      for (let i = 0; i < 200 && !document.getElementById('bridge').textContent.startsWith('Connected'); i++)
        await new Promise(r => setTimeout(r, 25));
      return document.getElementById('bridge').textContent;)");
    EXPECT_EQ(state, "Connected to the app.");
  }

  // The usual start of a test: shown, loaded and connected. The reference is good until `window_`
  // is reset or another window is started.
  MainWindow& open(WindowOptions extra = {}) {
    start(std::move(extra), true);
    expect_connected();
    return *window_;
  }

  // The window goes first, while the dispatch, runtime and main-thread object it was given still
  // exist. The short pump then lets work already queued on the main loop run before `main_` goes.
  void TearDown() override {
    window_.reset();
    if (main_) pump_for(std::chrono::milliseconds(20));
  }

  // Members are destroyed in reverse order, so the runtime, declared first, goes last, after
  // everything that holds its executor. `window_` is declared last for the same reason.
  runtime::Runtime runtime_{2};
  std::unique_ptr<GtkMainThread> main_;
  FakeDispatch dispatch_;
  // Shared, because the lookup hands out a pointer to it for each request.
  std::shared_ptr<protocol::Sources> server_files_ = std::make_shared<FakeServerFiles>();
  std::vector<std::string> opened_;
  std::unique_ptr<MainWindow> window_;
};

// Builds a script that makes one call and returns [status, body]. The command is dumped as JSON to
// get a quoted script string, then URI-encoded, so that "plugin:window|set_size" stays one path
// segment. `init` is pasted in as script source, not as a string. The answer must be JSON, errors
// included, or r.json() throws.
std::string call_script(const std::string& command, const std::string& init) {
  return "const r = await fetch('/ipc/' + encodeURIComponent(" + json(command).dump() + "), " + init +
         "); return [r.status, await r.json()];";
}

TEST_F(Window, a_command_round_trips_through_ipc) {
  auto& w = open();
  auto answer = run_in_page(w.web_view(), call_script("echo", R"({method: 'POST', headers: {'content-type': 'application/json'},
                                                       body: JSON.stringify({leadId: 'l1', n: 2})})"));
  EXPECT_EQ(answer, json::parse(R"([200, {"echo": {"leadId": "l1", "n": 2}}])"));
  // The call was recorded before its answer was posted, so with the answer back `calls` can be
  // read without the lock.
  ASSERT_EQ(dispatch_.count(), 1u);
  EXPECT_EQ(dispatch_.calls[0].name, "echo");
  // No option here sets a label, so "main" is the window's default one.
  EXPECT_EQ(dispatch_.calls[0].window, "main");
}

TEST_F(Window, answers_errors_as_a_sentence_with_an_error_status) {
  auto& w = open();
  struct Case {
    std::string command, init;
    json want;
  };
  // The rows fail at different places. "fail" is an error answer from the dispatch and "nope" is a
  // command the dispatch does not know. The fake would echo the other three with a 200, so their
  // errors must come from the window before it dispatches: broken JSON, a repeated field, and a
  // window command the page may not use.
  for (const Case& c : std::vector<Case>{
           {"fail", "{method: 'POST', body: '{}'}", json::parse(R"([400, "It went wrong."])")},
           {"nope", "{method: 'POST', body: '{}'}", json::parse(R"([404, "Command nope not found"])")},
           {"echo", "{method: 'POST', body: '{oops'}", json::parse(R"([400, "the call's arguments are not JSON"])")},
           {"echo", R"({method: 'POST', body: '{"query":{"limit":1,"limit":3}}'})",
            json::parse(R"([400, "the call's arguments don't read: duplicate field `limit`"])")},
           {"plugin:window|set_size", "{method: 'POST', body: '{}'}",
            json::parse(R"([403, "plugin:window|set_size not allowed"])")},
       }) {
    EXPECT_EQ(run_in_page(w.web_view(), call_script(c.command, c.init)), c.want) << c.command;
  }
}

TEST_F(Window, an_empty_body_reads_as_no_arguments) {
  auto& w = open();
  // The echo shows what the dispatch was given: an empty object. Had the body been passed on as
  // raw bytes, the fake would have echoed null.
  EXPECT_EQ(run_in_page(w.web_view(), call_script("echo", "{method: 'POST'}")),
            json::parse(R"([200, {"echo": {}}])"));
}

TEST_F(Window, a_raw_body_command_carries_its_bytes_and_x_headers) {
  auto& w = open();
  auto answer = run_in_page(w.web_view(), call_script("add_file_ref", R"({method: 'POST',
      headers: {'content-type': 'application/octet-stream', 'x-name': 'notes%20v2.txt', 'x-mime': 'text/plain'},
      body: new Uint8Array([0, 1, 2, 255])})"));
  // Only the status is checked here, since the fake does not echo raw bytes.
  EXPECT_EQ(answer[0], 200);
  ASSERT_EQ(dispatch_.count(), 1u);
  // get_if gives null when the payload is JSON, so the check below stops the test before the
  // pointer is used.
  const auto* raw = std::get_if<commands::RawBody>(&dispatch_.calls[0].payload);
  ASSERT_NE(raw, nullptr);
  // The length is given because the bytes start with a zero; without it the string would end there
  // and be empty.
  EXPECT_EQ(raw->bytes, std::string("\x00\x01\x02\xff", 4));
  // Copied and sorted so that the order of the headers does not matter. The list is exact:
  // content-type must not be in it, and the name must still be percent-encoded as the page sent
  // it.
  Headers headers(raw->headers.begin(), raw->headers.end());
  std::sort(headers.begin(), headers.end());
  EXPECT_EQ(headers, (Headers{{"x-mime", "text/plain"}, {"x-name", "notes%20v2.txt"}}));
}

TEST_F(Window, the_page_may_listen_and_set_its_theme_only) {
  auto& w = open();
  auto listen = run_in_page(w.web_view(), call_script("plugin:event|listen", "{method: 'POST', body: '{}'}"));
  EXPECT_EQ(listen[0], 200);
  EXPECT_TRUE(listen[1].is_number_integer());
  EXPECT_EQ(run_in_page(w.web_view(), call_script("plugin:window|set_theme", R"({method: 'POST', body: '{"theme":"dark"}'})")),
            json::parse("[200, null]"));
  // The theme is a setting of the whole GTK process, not of one window, so it is read from the
  // default settings.
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  EXPECT_TRUE(dark);
  EXPECT_EQ(run_in_page(w.web_view(), call_script("plugin:window|set_theme", R"({method: 'POST', body: '{"theme":null}'})")),
            json::parse("[200, null]"));
  for (std::string refused : {"plugin:window|close", "plugin:opener|open_url", "plugin:autostart|enable"}) {
    EXPECT_EQ(run_in_page(w.web_view(), call_script(refused, "{method: 'POST', body: '{}'}"))[0], 403) << refused;
  }
  // Neither the allowed calls nor the refused ones reached the dispatch. The fake would have
  // answered all of them with a 200, so the 403s are the window's own.
  EXPECT_EQ(dispatch_.count(), 0u);
}

TEST_F(Window, delivers_an_event_to_the_page_function) {
  auto& w = open();
  w.emit("monitor-changed", json::array({"leads", "tags"}));
  // An event without data must still reach the page with a payload of null, not without the field.
  w.emit("diff-progress", nullptr);
  // Events reach the page some time after emit() returns, so the page waits for two of them, up to
  // about 5 seconds. The comparison also fixes their order.
  auto events = run_in_page(w.web_view(), R"(
    for (let i = 0; i < 200 && window.__quorvel_events.length < 2; i++) await new Promise(r => setTimeout(r, 25));
    return window.__quorvel_events;)");
  EXPECT_EQ(events, json::parse(R"([{"name": "monitor-changed", "payload": ["leads", "tags"]},
                                    {"name": "diff-progress", "payload": null}])"));
}

TEST_F(Window, the_rooms_channel_carries_say_calls_in_order_and_nothing_that_is_no_such_call) {
  auto& w = open();
  // Of the five messages only the first and the last are calls. The others are text that is not
  // JSON, an object posted without being turned into text, and a good call with a zero character
  // after it.
  run_in_page(w.web_view(), R"(
    const channel = window.webkit.messageHandlers.say;
    channel.postMessage(JSON.stringify({said: {type: 'update', data: 'AQ=='}}));
    channel.postMessage('{"said": not json');
    channel.postMessage({said: {type: 'close'}});
    channel.postMessage(JSON.stringify({said: {type: 'close'}}) + '\u0000');
    channel.postMessage(JSON.stringify({said: {type: 'awareness', data: 'Ag=='}}));
    return true;)");
  ASSERT_TRUE(pump_until([&] { return dispatch_.count() >= 2; }));
  // Reaching two calls does not prove there is no third, so the loop runs a little longer before
  // the exact count is checked.
  pump_for(std::chrono::milliseconds(50));
  ASSERT_EQ(dispatch_.count(), 2u);
  for (const auto& call : dispatch_.calls) {
    EXPECT_EQ(call.name, "say");
    EXPECT_EQ(call.window, "main");
  }
  EXPECT_EQ(std::get<json>(dispatch_.calls[0].payload), json::parse(R"({"said": {"type": "update", "data": "AQ=="}})"));
  EXPECT_EQ(std::get<json>(dispatch_.calls[1].payload),
            json::parse(R"({"said": {"type": "awareness", "data": "Ag=="}})"));
}

// A seeded crowd of messages of every kind, well and badly formed, posted at once: exactly the say
// calls among them reach the dispatch, each once and in the order posted.
TEST_F(Window, a_crowd_of_channel_messages_reaches_the_dispatch_as_its_say_calls_in_order) {
  auto& w = open();
  // The fixed seed makes each run post the same 400 messages. Of six equally likely kinds, 0 and 1
  // are good calls, about a third of them. Kind 2 is a bare object, 3 is text cut short, 4 repeats
  // the "said" field and 5 ends in a zero character. A cut keeps between 1 and length - 1
  // characters, so it never leaves a whole call. The script returns the good texts in the order
  // posted.
  const json expected = run_in_page(w.web_view(), R"(
    let seed = 20270102;
    const random = () => {
      seed = (seed + 0x6D2B79F5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const data = () => btoa(String.fromCharCode(...Array.from({length: 1 + Math.floor(random() * 40)}, () => Math.floor(random() * 256))));
    const channel = window.webkit.messageHandlers.say;
    const taken = [];
    for (let i = 0; i < 400; i++) {
      const said = {type: random() < 0.5 ? 'update' : 'awareness', data: data()};
      const text = JSON.stringify({said});
      const kind = Math.floor(random() * 6);
      if (kind < 2) { channel.postMessage(text); taken.push(text); }
      else if (kind === 2) channel.postMessage({said});
      else if (kind === 3) channel.postMessage(text.slice(0, 1 + Math.floor(random() * (text.length - 1))));
      else if (kind === 4) channel.postMessage(text.slice(0, -1) + ', "said": ' + JSON.stringify(said) + '}');
      else channel.postMessage(text + '\u0000');
    }
    return taken;)");
  ASSERT_TRUE(expected.is_array());
  // Keeps the test from passing on a nearly empty list; about 133 good calls are to be expected.
  ASSERT_GT(expected.size(), 100u);
  ASSERT_TRUE(pump_until([&] { return dispatch_.count() >= expected.size(); }));
  pump_for(std::chrono::milliseconds(50));
  ASSERT_EQ(dispatch_.count(), expected.size());
  // Compared index by index, so a call that is lost, doubled or out of order shows up at its
  // position.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dispatch_.calls[i].name, "say");
    EXPECT_EQ(std::get<json>(dispatch_.calls[i].payload), json::parse(expected[i].get<std::string>()))
        << "message " << i;
  }
}

TEST_F(Window, refuses_a_page_of_another_origin) {
  auto& w = open();
  // Another view in the same web context, showing a page from elsewhere.
  auto* foreign = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", w.web_context(), nullptr)));
  // The HTML is given directly and the address only sets the page's origin, so nothing is fetched
  // from the network.
  webkit_web_view_load_html(foreign, "<html><body>elsewhere</body></html>", "http://foreign.test/");
  ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(foreign); }));
  // The address is written in full because a relative one would go to the foreign origin. The web
  // view may block the request, which makes fetch throw, or the window may answer 403; both count
  // as refused. Each result has only one of the two fields, hence the defaults below.
  auto answer = run_in_page(foreign, R"(
    try {
      const r = await fetch('quorvel-app://localhost/ipc/echo', {method: 'POST', body: '{}'});
      return {status: r.status};
    } catch (e) { return {refused: true}; })");
  EXPECT_TRUE(answer.value("refused", false) || answer.value("status", 0) == 403) << answer.dump();
  EXPECT_EQ(dispatch_.count(), 0u);
  // Gives back the reference that g_object_ref_sink took when the view was made.
  g_object_unref(foreign);
}

TEST_F(Window, navigation_away_is_refused_and_new_windows_go_to_the_opener) {
  auto& w = open();
  run_in_page(w.web_view(), "location.href = 'http://127.0.0.1:9/elsewhere'; return null;");
  // Nothing tells the test that a navigation was refused, so it waits a fixed time in which a
  // permitted one would have changed the address.
  pump_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(stays_in_view(webkit_web_view_get_uri(w.web_view()))) << webkit_web_view_get_uri(w.web_view());

  // A link that fills the page, clicked with the real pointer: a primary click on a "_blank" link,
  // then a Control-click on an ordinary one; a file link is never handed on.
  for (auto [href, target, modifiers] : std::vector<std::tuple<std::string, std::string, guint>>{
           {"https://example.com/read", "_blank", 0},
           {"mailto:team@example.com", "", GDK_CONTROL_MASK},
           {"file:///etc/passwd", "_blank", 0}}) {
    // The link is fixed with no inset on any side, so it covers the view and a click at (100, 100)
    // is sure to hit it.
    run_in_page(w.web_view(), "document.body.innerHTML = '<a id=\"l\" style=\"position:fixed;inset:0\" href=\"" + href +
                                  "\" target=\"" + target + "\">x</a>'; return null;");
    testing::click(GTK_WIDGET(w.web_view()), 100, 100, modifiers);
    pump_for(std::chrono::milliseconds(300));
  }
  // The list is exact, so it also shows that the earlier navigation by script was refused and not
  // passed to the opener.
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.com/read", "mailto:team@example.com"}));
  EXPECT_TRUE(stays_in_view(webkit_web_view_get_uri(w.web_view())));
}

// The statuses of the page's requests, as the web view received them. Error answers of the files
// scheme carry no CORS header, so a script cannot read them; an element's load still sees them.
struct Statuses {
  // Keyed by address, so a second load of the same address replaces the first.
  std::map<std::string, std::pair<guint, std::string>> by_uri;

  // The handlers are given this object's address, so it must not be copied or moved while it is
  // connected, and the view must outlive it.
  explicit Statuses(WebKitWebView* view) {
    g_signal_connect(view, "resource-load-started", G_CALLBACK(&Statuses::on_started), this);
    view_ = view;
  }
  ~Statuses() { g_signal_handlers_disconnect_by_data(view_, this); }

  // The status is not known when a load starts, so each resource gets its own handler for when it
  // finishes.
  static void on_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer data) {
    g_signal_connect(resource, "finished", G_CALLBACK(&Statuses::on_finished), data);
  }
  static void on_finished(WebKitWebResource* resource, gpointer data) {
    auto* self = static_cast<Statuses*>(data);
    WebKitURIResponse* response = webkit_web_resource_get_response(resource);
    // A load can finish by failing, with no response at all; such an address is left out of the
    // map.
    if (!response) return;
    self->by_uri[webkit_web_resource_get_uri(resource)] = {
        webkit_uri_response_get_status_code(response),
        webkit_uri_response_get_mime_type(response) ? webkit_uri_response_get_mime_type(response) : ""};
  }

 private:
  WebKitWebView* view_;
};

// Each image settles on either load or error, so addresses that answer with an error still let the
// script finish. The list is dumped as JSON, which is also a valid script array.
std::string load_images(std::vector<std::string> uris) {
  return "const uris = " + json(uris).dump() + R"(;
    await Promise.all(uris.map(u => new Promise(done => {
      const img = new Image(); img.onload = img.onerror = done; img.src = u; })));
    return null;)";
}

TEST_F(Window, serves_the_server_files_scheme_from_a_task) {
  auto& w = open();
  auto answer = run_in_page(w.web_view(), R"(
    const r = await fetch('quorvel://localhost/asset-1');
    return [r.status, await r.text(), r.headers.get('cache-control')];)");
  EXPECT_EQ(answer, json::parse(R"([200, "bytes of asset-1", "private, max-age=31536000, immutable"])"));

  // Connected only after the fetch above, so that it records just the image loads.
  Statuses statuses(w.web_view());
  // The first address goes to the source that fails. The second gets its 404 from the scheme
  // itself, since the fake would answer any asset id with a 200.
  run_in_page(w.web_view(), load_images({"quorvel://localhost/pictures/m-1", "quorvel://localhost/x.png"}));
  // The script's end and the "finished" signals are separate, so the statuses may still be on
  // their way when the script returns.
  pump_until([&] { return statuses.by_uri.size() >= 2; }, std::chrono::seconds(5));
  EXPECT_EQ(statuses.by_uri["quorvel://localhost/pictures/m-1"].first, 404u);
  EXPECT_EQ(statuses.by_uri["quorvel://localhost/x.png"].first, 404u);
}

TEST_F(Window, the_server_files_scheme_answers_503_until_the_state_exists) {
  WindowOptions o;
  // The lookup exists but has nothing to give yet, which is how the scheme learns that the state
  // is not there.
  o.server_files = [] { return std::shared_ptr<protocol::Sources>(); };
  auto& w = open(std::move(o));
  Statuses statuses(w.web_view());
  run_in_page(w.web_view(), load_images({"quorvel://localhost/asset-1"}));
  pump_until([&] { return !statuses.by_uri.empty(); }, std::chrono::seconds(5));
  EXPECT_EQ(statuses.by_uri["quorvel://localhost/asset-1"].first, 503u);
}

TEST_F(Window, closing_only_hides_and_showing_keeps_the_page) {
  auto& w = open();
  // A value on the page's global object is lost on a reload, so finding 42 at the end shows the
  // same page was kept.
  run_in_page(w.web_view(), "window.__kept = 42; return null;");
  gtk_window_close(w.gtk_window());
  // gtk_window_close() only queues the close, so the window is still visible until the main loop
  // has run.
  ASSERT_TRUE(pump_until([&] { return !w.visible(); }, std::chrono::seconds(5)));
  w.show();
  ASSERT_TRUE(pump_until([&] { return w.visible(); }, std::chrono::seconds(5)));
  EXPECT_EQ(run_in_page(w.web_view(), "return window.__kept;"), 42);
}

TEST_F(Window, a_hidden_windows_page_waits_while_a_call_is_answered_and_goes_on_once_its_answer_is_out) {
  runtime::Answering answering;
  // Held in an optional so that the test can end the call at a chosen moment with reset().
  std::optional<runtime::Answering::Call> call(answering.begin());
  WindowOptions o;
  o.answering = &answering;
  // Far longer than the test runs, so only the end of the call can let the page go on.
  o.hidden_wait = std::chrono::minutes(10);
  auto& w = start(std::move(o), false);
  ASSERT_TRUE(pump_until([&] { return w.waiting_requests() > 0; }));
  EXPECT_TRUE(webkit_web_view_is_loading(w.web_view()));
  // The page could not have made a command call yet, because its own requests are still held.
  EXPECT_EQ(dispatch_.count(), 0u);
  call.reset();
  expect_connected();
  EXPECT_EQ(w.waiting_requests(), 0u);
  EXPECT_FALSE(w.visible());
}

TEST_F(Window, a_page_never_waits_long_nor_once_shown_nor_when_its_window_starts_shown) {
  struct Case {
    const char* name;
    bool shown_at_start;
    std::chrono::milliseconds hidden_wait;
    bool shown_while_waiting;
    bool ever_waits;
  };
  // Each row leaves one way to go on. The 300 ms row has to run out its limit. The ten-minute rows
  // cannot, so there it is being shown that lets the page through, from the start or midway.
  for (const Case& c : std::vector<Case>{
           {"shown from the start", true, std::chrono::minutes(10), false, false},
           {"hidden, past its wait", false, std::chrono::milliseconds(300), false, true},
           {"hidden, then shown", false, std::chrono::minutes(10), true, true},
       }) {
    SCOPED_TRACE(c.name);
    runtime::Answering answering;
    // The call is never answered: only the window's own rules let the page go on.
    auto call = answering.begin();
    WindowOptions o;
    o.answering = &answering;
    o.hidden_wait = c.hidden_wait;
    auto& w = start(std::move(o), c.shown_at_start);
    std::size_t most_waiting = 0;
    bool shown = c.shown_at_start;
    pump_until([&] {
      // The count drops back to zero once the requests go on, so the highest value seen is kept to
      // tell afterwards whether any waited.
      most_waiting = std::max(most_waiting, w.waiting_requests());
      // Shown only once a request is really waiting; shown earlier, the case would be the same as
      // the first one.
      if (c.shown_while_waiting && !shown && w.waiting_requests() > 0) {
        w.show();
        shown = true;
      }
      return !webkit_web_view_is_loading(w.web_view());
    });
    expect_connected();
    EXPECT_EQ(most_waiting > 0, c.ever_waits);
    EXPECT_EQ(w.waiting_requests(), 0u);
    // Destroyed while the Answering it points to still exists, and before the next start(), which
    // would otherwise build the new window while the old one is still there.
    window_.reset();
  }
}

TEST_F(Window, gives_back_what_its_start_freed_once_the_page_has_loaded) {
  // As the application runs, where the main arena keeps a free top of tens of megabytes.
  memory::fix_thresholds();
  constexpr std::size_t block = 4096;  // past the thread cache's sizes: freed blocks merge into the top
  // 32 MiB, which makes 8192 blocks of 4096 bytes.
  constexpr std::size_t freed = 32u << 20;
  std::size_t held = 0;
  {
    std::vector<std::unique_ptr<char[]>> blocks;
    // Reserved up front so that the vector does not grow, and move its own storage, in among the
    // blocks.
    blocks.reserve(freed / block);
    for (std::size_t i = 0; i < freed / block; ++i) {
      blocks.emplace_back(new char[block]);
      std::memset(blocks.back().get(), 1, block);
    }
    blocks.clear();
    // Taken after the blocks are freed. The arena still counts them, because the allocator has
    // kept the memory rather than returned it to the system.
    held = ::mallinfo2().arena;
  }
  open();
  const auto arena = [] { return ::mallinfo2().arena; };
  // The arena must shrink by more than 16 MiB, half of what was freed. The other half leaves room
  // for what the window and its page have allocated meanwhile.
  EXPECT_TRUE(pump_until([&] { return arena() + freed / 2 < held; })) << arena() << " of " << held;
}

TEST_F(Window, takes_the_pages_title_and_its_own_name_while_the_page_has_none) {
  auto& w = open();
  w.set_title("Quorvel");
  const auto title = [&] { return std::string(gtk_window_get_title(w.gtk_window())); };
  // The text is dumped as JSON to become a quoted script string, whatever characters it holds.
  const auto page_title = [&](const std::string& text) { run_in_page(w.web_view(), "document.title = " + json(text).dump() + "; return null;"); };
  page_title("To review — Quorvel");
  // The page's title reaches the window through the main loop, not within the script call, so it
  // is waited for.
  EXPECT_TRUE(pump_until([&] { return title() == "To review — Quorvel"; }, std::chrono::seconds(5))) << title();
  // The window's own name, set again, leaves the page's title in place.
  w.set_title("Quorvel");
  // Checked at once, without pumping: set_title() itself must leave the page's title alone.
  EXPECT_EQ(title(), "To review — Quorvel");
  page_title("");
  EXPECT_TRUE(pump_until([&] { return title() == "Quorvel"; }, std::chrono::seconds(5))) << title();
}

TEST_F(Window, reports_being_shown_and_hidden_but_nothing_while_it_is_destroyed) {
  std::vector<bool> visible;  // what each report said, in order
  WindowOptions o;
  // Writes to a local of the test, so the window must be destroyed before the test ends, as it is
  // below.
  o.on_facts = [&](bool shown, bool) { visible.push_back(shown); };
  auto& w = open(std::move(o));
  // open() shows the window, so there is at least one report by now, and back() may be used from
  // here on.
  ASSERT_FALSE(visible.empty());
  EXPECT_TRUE(visible.back());
  gtk_window_close(w.gtk_window());
  ASSERT_TRUE(pump_until([&] { return !visible.back(); }, std::chrono::seconds(5)));
  w.show();
  ASSERT_TRUE(pump_until([&] { return visible.back(); }, std::chrono::seconds(5)));
  // Destroying the shown window hides it, at a moment when its owner may be half gone.
  auto reports = visible.size();
  // This runs the destructor while the window is shown, the case in which GTK would report it
  // hidden once more.
  window_.reset();
  EXPECT_EQ(visible.size(), reports);
}

TEST_F(Window, applies_the_kept_geometry_but_never_visibility_or_decorations) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("quorvel-state-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto file = folder / window_state_file;
  // The file says hidden and undecorated, the opposite of what is expected below, so a window that
  // obeyed those fields would fail. The stream is a temporary, closed at the end of the statement,
  // so the text is on disk before the window reads it.
  std::ofstream(file) << R"({"main": {"width": 900, "height": 640, "x": 10, "y": 20, "maximized": false,
                             "fullscreen": false, "visible": false, "decorated": false}})";
  WindowOptions o;
  o.state_file = file;
  auto& w = open(std::move(o));
  int width = 0, height = 0;
  // The default size is what the window asks for; the size it really gets is up to the window
  // manager.
  gtk_window_get_default_size(w.gtk_window(), &width, &height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 640);
  EXPECT_TRUE(gtk_window_get_decorated(w.gtk_window()));
  EXPECT_TRUE(w.visible());
  w.save_state();
  auto kept = read_window_state(file, "main");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->width, 900);
  std::filesystem::remove_all(folder);
}

// The painting choice follows the machine's devices, and a choice made outside stands.
TEST(WebPainting, is_on_the_processor_only_where_no_gpu_render_node_is_and_nothing_was_chosen) {
  constexpr const char* choice = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  // The environment belongs to the whole process, so the earlier value is kept and put back at the
  // end; an empty optional means the variable was not set.
  std::optional<std::string> before;
  if (const char* v = g_getenv(choice)) before = v;
  auto folder = std::filesystem::temp_directory_path() / ("quorvel-devices-" + std::to_string(::getpid()));
  struct Case {
    const char* name;
    std::vector<const char*> devices;  // none: no folder at all
    bool folder;
    const char* chosen;                // in the environment beforehand
    const char* expected;
  };
  // An expected null means the variable stays unset. In the last row the "0" chosen beforehand
  // must survive, although the folder has no render node.
  for (const auto& c : std::vector<Case>{
           {"a render node", {"card0", "renderD128"}, true, nullptr, nullptr},
           {"a card but no render node", {"card0"}, true, nullptr, "1"},
           {"an empty folder", {}, true, nullptr, "1"},
           {"no folder", {}, false, nullptr, "1"},
           {"chosen outside, no render node", {}, true, "0", "0"},
       }) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    if (c.folder) std::filesystem::create_directories(folder);
    // Opening the stream creates an empty ordinary file. That is enough for the "renderD128" row,
    // so it is the name that counts, not a real device.
    for (const char* d : c.devices) std::ofstream(folder / d) << "";
    if (c.chosen) g_setenv(choice, c.chosen, TRUE);
    else g_unsetenv(choice);
    paint_on_processor_without_gpu(folder);
    const char* now = g_getenv(choice);
    // Turned into optional strings so that the texts are compared, not the pointers, and so that
    // unset differs from empty.
    EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt,
              c.expected ? std::optional<std::string>(c.expected) : std::nullopt);
  }
  std::filesystem::remove_all(folder);
  if (before) g_setenv(choice, before->c_str(), TRUE);
  else g_unsetenv(choice);
}

// Compositing follows the machine's devices too, and a choice made outside, either way, stands.
TEST(WebCompositing, is_off_only_where_no_gpu_render_node_is_and_nothing_was_chosen) {
  constexpr const char* off = "WEBKIT_DISABLE_COMPOSITING_MODE";
  constexpr const char* forced = "WEBKIT_FORCE_COMPOSITING_MODE";
  // Both variables are put back at the end, each to its value or to being unset.
  std::optional<std::string> before_off, before_forced;
  if (const char* v = g_getenv(off)) before_off = v;
  if (const char* v = g_getenv(forced)) before_forced = v;
  auto folder = std::filesystem::temp_directory_path() / ("quorvel-gpu-" + std::to_string(::getpid()));
  struct Case {
    const char* name;
    std::vector<const char*> devices;
    const char* chosen_off;     // in the environment beforehand
    const char* chosen_forced;
    const char* expected_off;
  };
  // Either variable counts as a choice. With "0" in the first, that value stays. With the second
  // set, the first must stay unset, although there is no render node.
  for (const auto& c : std::vector<Case>{
           {"a render node", {"card0", "renderD128"}, nullptr, nullptr, nullptr},
           {"a card but no render node", {"card0"}, nullptr, nullptr, "1"},
           {"no devices", {}, nullptr, nullptr, "1"},
           {"turned on outside, no render node", {}, "0", nullptr, "0"},
           {"forced outside, no render node", {}, nullptr, "1", nullptr},
       }) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* d : c.devices) std::ofstream(folder / d) << "";
    // Each case sets or clears both variables, so nothing is left over from the case before.
    for (auto [name, value] : {std::pair{off, c.chosen_off}, std::pair{forced, c.chosen_forced}}) {
      if (value) g_setenv(name, value, TRUE);
      else g_unsetenv(name);
    }
    composite_only_with_gpu(folder);
    const char* now = g_getenv(off);
    EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt,
              c.expected_off ? std::optional<std::string>(c.expected_off) : std::nullopt);
    const char* still_forced = g_getenv(forced);
    EXPECT_EQ(still_forced != nullptr, c.chosen_forced != nullptr);
  }
  std::filesystem::remove_all(folder);
  for (auto [name, value] : {std::pair{off, &before_off}, std::pair{forced, &before_forced}}) {
    if (*value) g_setenv(name, (*value)->c_str(), TRUE);
    else g_unsetenv(name);
  }
}

// Overlay scrollbars are left out only where the page is drawn without compositing, whatever
// GTK_OVERLAY_SCROLLING says (WebDriver sets it to "1").
TEST(WebScrollbars, are_steady_only_where_the_page_is_drawn_without_compositing) {
  if (!testing::gtk_ready()) GTEST_SKIP() << "no display";
  GtkSettings* settings = gtk_settings_get_default();
  ASSERT_NE(settings, nullptr);
  // Reading or setting a property that does not exist would only log a warning, so its presence is
  // checked first.
  ASSERT_NE(g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-overlay-scrolling"), nullptr);
  constexpr const char* off = "WEBKIT_DISABLE_COMPOSITING_MODE";
  constexpr const char* chosen = "GTK_OVERLAY_SCROLLING";
  std::optional<std::string> before_off, before_chosen;
  if (const char* v = g_getenv(off)) before_off = v;
  if (const char* v = g_getenv(chosen)) before_chosen = v;
  gboolean before_overlay = TRUE;
  g_object_get(settings, "gtk-overlay-scrolling", &before_overlay, nullptr);
  struct Case {
    const char* name;
    const char* compositing_off;  // as the environment holds it by then
    const char* overlay_chosen;
    bool expected_overlay;
  };
  // The value matters here, not just whether the variable is set: "0" keeps the overlay scrollbars
  // and "1" takes them away. The last row adds the overlay variable and still expects steady ones.
  for (const auto& c : std::vector<Case>{
           {"drawn without compositing", "1", nullptr, false},
           {"compositing turned on outside", "0", nullptr, true},
           {"compositing left to the engine (a GPU)", nullptr, nullptr, true},
           {"drawn without compositing, under WebDriver", "1", "1", false},
       }) {
    SCOPED_TRACE(c.name);
    // Set back to overlay before each case; otherwise a false left by the first row would carry
    // over into the next.
    g_object_set(settings, "gtk-overlay-scrolling", TRUE, nullptr);
    for (auto [name, value] : {std::pair{off, c.compositing_off}, std::pair{chosen, c.overlay_chosen}}) {
      if (value) g_setenv(name, value, TRUE);
      else g_unsetenv(name);
    }
    steady_scrollbars_without_compositing();
    gboolean overlay = TRUE;
    g_object_get(settings, "gtk-overlay-scrolling", &overlay, nullptr);
    EXPECT_EQ(overlay != FALSE, c.expected_overlay);
  }
  // The settings object is shared by the whole process, so the later tests get back the value
  // found at the start.
  g_object_set(settings, "gtk-overlay-scrolling", before_overlay, nullptr);
  for (auto [name, value] : {std::pair{off, &before_off}, std::pair{chosen, &before_chosen}}) {
    if (*value) g_setenv(name, (*value)->c_str(), TRUE);
    else g_unsetenv(name);
  }
}

// Answers the first native message dialog that shows up, keeping its text.
struct DialogAnswerer {
  gint response;
  std::string text;
  // The timer's source id, or zero once it has fired for the last time and there is nothing left
  // to remove.
  guint timer = 0;

  // The page's script is held up while its dialog is open, so the answer has to come from the main
  // loop: every 20 ms the timer looks for a dialog. The object's address goes with it, so it must
  // stay in place.
  explicit DialogAnswerer(gint r) : response(r) { timer = g_timeout_add(20, &DialogAnswerer::look, this); }
  ~DialogAnswerer() {
    // If no dialog came up, the timer is still running and would call back into a destroyed
    // object.
    if (timer) g_source_remove(timer);
  }
  static gboolean look(gpointer data) {
    auto* self = static_cast<DialogAnswerer*>(data);
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) {
      // Other windows, the main one included, are passed over, and so is a message dialog that is
      // not shown.
      if (!GTK_IS_MESSAGE_DIALOG(t->data) || !gtk_widget_get_visible(GTK_WIDGET(t->data))) continue;
      gchar* text = nullptr;
      // g_object_get hands over a copy of the text, which is freed below once it has been stored.
      g_object_get(t->data, "text", &text, nullptr);
      self->text = text ? text : "";
      g_free(text);
      gtk_dialog_response(GTK_DIALOG(t->data), self->response);
      // Returning G_SOURCE_REMOVE ends the source, so its id is cleared first; the destructor
      // would otherwise remove a source that is gone.
      self->timer = 0;
      // Frees the list only; the windows in it belong to GTK. The way out with no dialog found
      // does the same.
      g_list_free(tops);
      return G_SOURCE_REMOVE;
    }
    g_list_free(tops);
    return G_SOURCE_CONTINUE;
  }
};

TEST_F(Window, confirm_and_alert_are_answered_by_native_dialogs) {
  auto& w = open();
  {
    // Each dialog gets its own answerer in its own block, because one answerer stops after its
    // first dialog.
    DialogAnswerer cancel(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(run_in_page(w.web_view(), "return confirm('Remove the lead?');"), false);
    EXPECT_EQ(cancel.text, "Remove the lead?");
  }
  {
    DialogAnswerer ok(GTK_RESPONSE_OK);
    EXPECT_EQ(run_in_page(w.web_view(), "return confirm('Remove the lead?');"), true);
  }
  {
    DialogAnswerer ok(GTK_RESPONSE_OK);
    // An alert has no result, so the script returns a word after it to show that it went on once
    // the dialog was answered.
    EXPECT_EQ(run_in_page(w.web_view(), "alert('Saved.'); return 'after';"), "after");
    EXPECT_EQ(ok.text, "Saved.");
  }
}

}  // namespace
}  // namespace quorvel::shell
