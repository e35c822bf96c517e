/*
 * Runs the change listener against a fake API on this machine and checks what it announces, logs,
 * sends and passes to the live hub. A table test covers the frame parser alone; the rest share a
 * fixture that shortens the listener's waits, builds a cloud and a hub, and spawns the listener on
 * a runtime with its own threads. Callbacks from that runtime append to vectors under a mutex, and
 * the tests poll those vectors until the expected entry turns up. A test sets the fake's answers
 * and the timing first, then calls build, then start. For the TLS case a small proxy with a
 * freshly made certificate stands before the fake.
 */
#include "transport/changes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "transport/cloud.hpp"
#include "transport/live.hpp"
#include "transport/client.hpp"
#include "runtime/runtime.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using quorvel::core::Topic;
using testing::FakeApi;
using testing::Reply;
using testing::eventually;
using testing::WsScript;
using namespace std::chrono_literals;

// A frame counts as a change when the word is alone or followed by a colon, and names are split at
// commas and matched exactly. A name that isn't known widens to everything instead of being
// dropped, so a newer server's topic still causes a refresh. Repeats are kept as sent.
TEST(ChangeFrames, read_topics_live_messages_and_ignore_the_rest) {
  using T = Topic;
  struct Case {
    std::string text;
    std::vector<T> topics;
  };
  // Traced: "changed:leads, tags" splits into "leads" and " tags"; the leading space makes the
  // second unknown, giving leads and everything. A trailing comma leaves an empty last name, which
  // also becomes everything, as does "Leads" with its capital.
  std::vector<Case> changed{
      {"changed", {T::everything}},
      {"changed:", {T::everything}},
      {"changed:leads,tags", {T::leads, T::tags}},
      {"changed:leads, tags", {T::leads, T::everything}},
      {"changed:leads,leads", {T::leads, T::leads}},
      {"changed:issue-labels,", {T::issue_labels, T::everything}},
      {"changed:Leads", {T::everything}},
  };
  for (const auto& c : changed) {
    auto frame = cloud::changes::read_frame(c.text);
    ASSERT_TRUE(std::holds_alternative<cloud::changes::Changed>(frame)) << c.text;
    EXPECT_EQ(std::get<cloud::changes::Changed>(frame).topics, c.topics) << c.text;
  }
  // Near misses must be ignored and not taken as everything: a longer word, another separator, a
  // live message without its item, or text left over after the JSON.
  for (std::string text : {"change", "changedx", "changed;leads", "changes:leads", "live:", "live:{\"type\":\"keeper\"}",
                           "live:{\"type\":\"keeper\",\"item\":{\"kind\":\"idea\",\"id\":\"i\"}} x", "ping", ""}) {
    EXPECT_TRUE(std::holds_alternative<cloud::changes::Ignored>(cloud::changes::read_frame(text))) << text;
  }
  // A trailing newline is whitespace to the JSON parser, so unlike the stray "x" above it doesn't
  // spoil the message.
  auto told = cloud::changes::read_frame("live:{\"type\":\"keeper\",\"item\":{\"kind\":\"idea\",\"id\":\"i\"}}\n");
  ASSERT_TRUE(std::holds_alternative<cloud::changes::Live>(told));
  EXPECT_TRUE(std::holds_alternative<quorvel::core::live::Told::Keeper>(std::get<cloud::changes::Live>(told).told));
}

// A certificate of its own signing for one host name, and its key, as PEM files in the folder.
void write_certificate(const fs::path& folder, const std::string& host) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour before now to an hour after, in seconds, so a check made during the test
  // falls well inside the range.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  // The first -1 has OpenSSL measure the string up to its null; the second appends the entry at
  // the end of the name. The name still belongs to the certificate, so it isn't freed here.
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
  // Issuer and subject being equal is what lets this one certificate serve as its own authority
  // when it is loaded as a trusted root.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // The host goes into the subject alternative name too, where host name checks look first; for
  // "localhost" the value is "DNS:localhost".
  X509_EXTENSION* alt = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, ("DNS:" + host).c_str());
  X509_add_ext(cert, alt, -1);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(alt);
  // Signing comes last because the signature covers the fields set above; a change after it would
  // make the certificate invalid.
  X509_sign(cert, key, EVP_sha256());
  FILE* out = std::fopen((folder / "cert.pem").c_str(), "w");
  PEM_write_X509(out, cert);
  std::fclose(out);
  out = std::fopen((folder / "key.pem").c_str(), "w");
  // No cipher and no passphrase: the key is written unencrypted, so the TLS front can load it
  // without a password callback.
  PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
}

// TLS in front of the fake API: each connection's TLS ended here and its bytes carried both ways to
// the fake's plain port, as a server's front does.
class TlsFront {
 public:
  // Both PEM files must exist before this runs. Port 0 lets the system choose a free port, which
  // port() reads back. The accept loop is spawned before the thread starts, so run() has work and
  // doesn't return at once.
  TlsFront(const fs::path& folder, unsigned short behind) : behind_(behind) {
    tls_.use_certificate_chain_file((folder / "cert.pem").string());
    tls_.use_private_key_file((folder / "key.pem").string(), asio::ssl::context::pem);
    acceptor_.open(asio::ip::tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    asio::co_spawn(io_, accept(), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  // The accept loop never ends by itself, so the context is stopped first; joining without that
  // would wait forever. The thread must be joined before its member is destroyed, or the program
  // terminates.
  ~TlsFront() {
    io_.stop();
    thread_.join();
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  using Tls = asio::ssl::stream<asio::ip::tcp::socket>;
  // Carries one direction until a read or write fails. Each chunk is written in full before the
  // next read, so bytes stay in order and at most 16384 of them are held per direction.
  template <class From, class To>
  static awaitable<void> carry(std::shared_ptr<From> from, std::shared_ptr<To> to) {
    std::array<char, 16384> chunk;
    for (;;) {
      // With use_tuple an error comes back as a value, so a peer hanging up ends the loop without
      // an exception.
      auto [ec, n] = co_await from->async_read_some(asio::buffer(chunk), use_tuple);
      if (ec) break;
      auto [wec, written] = co_await asio::async_write(*to, asio::buffer(chunk.data(), n), use_tuple);
      if (wec) break;
    }
    error_code ignored;
    // Closing both sockets makes the opposite direction's pending read fail, so its coroutine ends
    // too. The shared pointers keep both streams alive until the later of the two is done.
    from->lowest_layer().close(ignored);
    to->lowest_layer().close(ignored);
  }
  awaitable<void> serve(asio::ip::tcp::socket socket) {
    auto front = std::make_shared<Tls>(std::move(socket), tls_);
    auto [hec] = co_await front->async_handshake(asio::ssl::stream_base::server, use_tuple);
    // A client that rejects the certificate ends here, before any connection to the fake is made;
    // the wrong-host case relies on this when it expects no requests.
    if (hec) co_return;
    auto back = std::make_shared<asio::ip::tcp::socket>(io_);
    auto [cec] = co_await back->async_connect({asio::ip::make_address("127.0.0.1"), behind_}, use_tuple);
    if (cec) co_return;
    // One direction runs as its own coroutine and the other is awaited here, since both must move
    // at the same time for a websocket.
    asio::co_spawn(io_, carry(back, front), asio::detached);
    co_await carry(front, back);
  }
  awaitable<void> accept() {
    for (;;) {
      auto [ec, socket] = co_await acceptor_.async_accept(use_tuple);
      if (ec) co_return;
      // Each connection gets its own coroutine, so a slow handshake doesn't hold up the next
      // accept.
      asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
    }
  }

  unsigned short behind_;
  // Declared before the acceptor, whose initialiser uses it, and therefore destroyed after it.
  asio::io_context io_;
  asio::ssl::context tls_{asio::ssl::context::tls_server};
  asio::ip::tcp::acceptor acceptor_{io_};
  std::thread thread_;
};

// One call to the log sink. The event and message arrive as views, so they are copied into strings
// to outlast the call.
struct Entry {
  logs::Level level;
  std::string event;
  std::string message;
  json context;
};

// Fixture for the tests that run the listener. The listener and hub callbacks hold a pointer to
// it, so the runtime has to be stopped before the members go, which TearDown does.
class ChangeStream : public ::testing::Test {
 protected:
  FakeApi fake;
  testing::TempHome home;
  fs::path folder = home.path();
  // timing() hands out one shared object, so its values are kept here and put back for later
  // tests.
  cloud::changes::Timing saved_timing = cloud::changes::timing();
  // Guards entries, announced and events, which the runtime's threads write while the test's
  // thread reads. It isn't recursive, and logged() takes it, so a test must not call logged()
  // while holding it.
  std::mutex lock;
  std::vector<Entry> entries;
  std::vector<std::vector<Topic>> announced;
  std::vector<std::pair<std::string, json>> events;
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<LiveHub> hub;
  std::unique_ptr<runtime::Runtime> rt = std::make_unique<runtime::Runtime>(4);

  // The waits are set before any listener runs. A retry "second" lasts 20 ms, so a logged wait of
  // 4 takes 80 ms. Silence stays at 30 s so that it ends connections only in the tests that lower
  // it.
  void SetUp() override {
    auto& t = cloud::changes::timing();
    t.retry_second = 20ms;
    t.no_session = 20ms;
    t.session_check = 100ms;
    t.ping = 200ms;
    t.silence = 30s;
    t.handshake = 5s;
    t.close = 1s;
  }

  void TearDown() override {
    // The hub's channels belong to the runtime's context: they go before it does, once its threads
    // have stopped.
    rt->stop();
    hub.reset();
    cloud.reset();
    rt.reset();
    // Restored last, when no listener thread is left to read the values while they change.
    cloud::changes::timing() = saved_timing;
  }

  // Makes the cloud and hub but starts nothing. No session means the listener begins signed out; a
  // session without an organisation is written with a null org. An empty base means the fake's own
  // address.
  void build(std::optional<cloud::Saved> session, std::string base = {}) {
    if (base.empty()) base = fake.origin();
    std::optional<std::string> text;
    if (session) text = json{{"token", session->token}, {"org", session->org ? json(*session->org) : json()}}.dump();
    cloud = testing::connect(rt->executor(), base, folder, text);
    // The event is turned into a name and a payload inside the callback, under the lock, so tests
    // compare plain JSON and never touch the hub's own event.
    hub = std::make_shared<LiveHub>(rt->executor(), [this](const live::LiveEvent& e) {
      std::lock_guard g(lock);
      events.emplace_back(std::string(live::event_name(e)), live::event_payload(e));
    });
  }

  // Needs build first, because the cloud and hub pointers are handed over as they are at this
  // moment.
  void start() {
    auto notify = [this](std::span<const Topic> topics) {
      // The span is valid only for the call, so the topics are copied out.
      std::lock_guard g(lock);
      announced.emplace_back(topics.begin(), topics.end());
    };
    auto sink = [this](logs::Level level, std::string_view event, std::string_view message, const json& context) {
      std::lock_guard g(lock);
      entries.push_back({level, std::string(event), std::string(message), context});
    };
    asio::co_spawn(rt->executor(), cloud::changes::listen(cloud, hub, notify, sink), asio::detached);
  }

  // Returns copies in the order they were logged, so the caller can inspect them without the lock
  // while the listener goes on logging.
  std::vector<Entry> logged(std::string_view event) {
    std::lock_guard g(lock);
    std::vector<Entry> out;
    for (const auto& e : entries)
      if (e.event == event) out.push_back(e);
    return out;
  }

  // Asks for at least n, not exactly n, since the listener may log more between two polls. False
  // means the limit ran out.
  bool logged_at_least(std::string_view event, std::size_t n, std::chrono::milliseconds limit = 10s) {
    return eventually([&] { return logged(event).size() >= n; }, limit);
  }

  std::vector<std::string> received() { return fake.ws_received(); }
};

constexpr const char* path_o1 = "/v1/orgs/o1/changes";

TEST_F(ChangeStream, opens_with_the_token_then_announces_everything_resets_and_pings) {
  fake.websocket(path_o1, {});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  // The log entry alone doesn't show that a frame has reached the server, so the test waits for
  // one before reading the front of the list.
  ASSERT_TRUE(fake.wait_for_ws_frames(1));
  EXPECT_EQ(received().front(), "ping");

  auto upgrade = fake.requests().front();
  EXPECT_EQ(upgrade.method, "GET");
  EXPECT_EQ(upgrade.target, path_o1);
  EXPECT_EQ(upgrade.header("authorization"), "Bearer t1");
  EXPECT_EQ(upgrade.header("sec-websocket-version"), "13");
  // The websocket key is 16 random bytes in base64: 16 bytes make six groups of three, the last
  // one padded, and 6 × 4 = 24 characters.
  EXPECT_EQ(upgrade.header("sec-websocket-key").size(), 24u);

  auto connected = logged("changes-connected").front();
  EXPECT_EQ(connected.level, logs::Level::info);
  EXPECT_EQ(connected.message, "Listening to the org's changes");
  EXPECT_EQ(connected.context, json::object());
  // Taken only after the last logged() call, which needs the same mutex.
  std::lock_guard g(lock);
  ASSERT_FALSE(announced.empty());
  EXPECT_EQ(announced.front(), std::vector<Topic>{Topic::everything});
  ASSERT_GE(events.size(), 2u);
  // On connecting, presences are emptied first and the reset follows, so whoever handles the reset
  // no longer sees members from an earlier connection.
  EXPECT_EQ(events[0], (std::pair<std::string, json>{"monitor-presence", json::array()}));
  EXPECT_EQ(events[1], (std::pair<std::string, json>{"monitor-live-reset", json()}));
}

TEST_F(ChangeStream, announces_named_topics_and_hands_live_messages_to_the_hub) {
  const std::string presence =
      R"(live:{"type":"presence","members":[{"member":"u2","email":"b@x.org","item":{"kind":"idea","id":"i1"}}]})";
  const std::string keeper = "live:{\"item\":{\"kind\":\"lead\",\"id\":\"l1\"},\"type\":\"keeper\"}\n";
  // Of these nine frames, three are changes, one is a presence and one a keeper; the other four
  // leave no trace. Mixing them shows that an unknown frame doesn't end the connection or disturb
  // the ones after it.
  fake.websocket(path_o1, WsScript{{"changed:leads,tags", "change", "changedx", "live:{\"type\":\"close\"}", presence,
                                    "changed", keeper, "hello", "changed:leads, tags"}});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changed", 3));
  ASSERT_TRUE(eventually([&] {
    std::lock_guard g(lock);
    return events.size() >= 4;
  }));

  auto changed = logged("changed");
  // Three logged but four announced: the announcement made on connecting isn't logged as
  // "changed".
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0].message, "leads, tags");
  EXPECT_EQ(changed[0].context, (json{{"topics", {"leads", "tags"}}}));
  EXPECT_EQ(changed[1].message, "everything");
  EXPECT_EQ(changed[2].context, (json{{"topics", {"leads", "everything"}}}));

  EXPECT_TRUE(logged("changes-ended").empty());
  std::lock_guard g(lock);
  EXPECT_EQ(announced, (std::vector<std::vector<Topic>>{{Topic::everything},
                                                         {Topic::leads, Topic::tags},
                                                         {Topic::everything},
                                                         {Topic::leads, Topic::everything}}));
  // Two events come from connecting, then one each from the presence and the keeper message.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].first, "monitor-presence");
  EXPECT_EQ(events[2].second.dump(), R"([{"member":"u2","email":"b@x.org","item":{"kind":"idea","id":"i1"}}])");
  EXPECT_EQ(events[3].first, "monitor-live");
  // The frame had item before type, yet the payload has type first. dump() keeps key order here,
  // so this shows the payload is built from the parsed message and not passed through.
  EXPECT_EQ(events[3].second.dump(), R"({"type":"keeper","item":{"kind":"lead","id":"l1"}})");
  ASSERT_EQ(hub->presences().size(), 1u);
  EXPECT_EQ(hub->presences()[0].member, "u2");
}

TEST_F(ChangeStream, a_new_connection_empties_the_presences_the_last_one_left) {
  fake.websocket(path_o1, WsScript{{R"(live:{"type":"presence","members":[{"member":"u2","email":"b@x.org","item":{"kind":"idea","id":"i1"}}]})"}});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(eventually([&] { return hub->presences().size() == 1; }));
  // Replaced before the close, so the reconnection finds a script without presences; otherwise the
  // old script would fill the list again.
  fake.websocket(path_o1, {});
  fake.ws_close();
  ASSERT_TRUE(logged_at_least("changes-connected", 2));
  ASSERT_TRUE(eventually([&] { return hub->presences().empty(); }));
  auto ended = logged("changes-ended");
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended[0].message, "The API closed the connection");
  EXPECT_EQ(ended[0].level, logs::Level::info);
}

TEST_F(ChangeStream, the_end_of_a_connection_empties_the_presences_even_when_no_other_opens) {
  cloud::changes::timing().retry_second = 5ms;
  fake.websocket(path_o1, WsScript{{R"(live:{"type":"presence","members":[{"member":"u2","email":"b@x.org","item":{"kind":"idea","id":"i1"}}]})"}});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(eventually([&] { return hub->presences().size() == 1; }));
  std::size_t before = 0;
  {
    // Marks where the events of the ending begin, so those from connecting aren't mistaken for
    // them.
    std::lock_guard g(lock);
    before = events.size();
  }
  // Both answers are changed before the close, so that no attempt after it can succeed and empty
  // the presences in its place.
  fake.no_websocket(path_o1);
  fake.route("GET", path_o1, Reply::refusal(503, "the stream is down"));
  fake.ws_close();
  // A failed attempt can come only after the first connection has ended, so by now the clearing
  // must have happened.
  ASSERT_TRUE(logged_at_least("changes-failed", 1));
  EXPECT_TRUE(hub->presences().empty());
  EXPECT_EQ(logged("changes-connected").size(), 1u);
  std::lock_guard g(lock);
  ASSERT_GE(events.size(), before + 2);
  EXPECT_EQ(events[before], (std::pair<std::string, json>{"monitor-presence", json::array()}));
  EXPECT_EQ(events[before + 1], (std::pair<std::string, json>{"monitor-live-reset", json()}));
}

TEST_F(ChangeStream, pings_while_heard_from_and_drops_a_silent_connection) {
  auto& t = cloud::changes::timing();
  // With a ping every 200 ms and a limit of 500 ms, pings go out at least twice before the cut.
  // Sending them doesn't count as hearing from the server.
  t.ping = 200ms;
  t.silence = 500ms;
  fake.websocket(path_o1, {});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-ended", 1));
  EXPECT_EQ(logged("changes-ended")[0].message, "The connection went silent");
  auto frames = received();
  EXPECT_GE(std::ranges::count(frames, std::string("ping")), 2);
  EXPECT_TRUE(std::ranges::all_of(frames, [](const std::string& f) { return f == "ping"; }));
}

TEST_F(ChangeStream, frames_from_the_server_keep_the_connection_alive) {
  auto& t = cloud::changes::timing();
  t.ping = 100ms;
  t.silence = 700ms;
  fake.websocket(path_o1, {});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  // Longer than the silence limit in all, never silent for that long.
  for (int i = 0; i < 12; ++i) {
    // Twelve frames 150 ms apart last 1800 ms, well over the 700 ms limit, while each gap stays
    // far below it. An ignored text such as "hello" counts as a sign of life too.
    fake.ws_send("hello");
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_TRUE(logged("changes-ended").empty());
}

// An idle connection to a server that sends nothing but its pings is heard from, and stays.
TEST_F(ChangeStream, the_servers_pings_alone_keep_an_idle_connection) {
  auto& t = cloud::changes::timing();
  t.ping = 50ms;
  t.silence = 300ms;
  fake.websocket(path_o1, WsScript{.keepalive = 50ms});
  build(cloud::Saved{"t1", "o1"});
  start();
  // Twenty of the client's pings: over three times the silence limit.
  ASSERT_TRUE(eventually([&] { return std::ranges::count(received(), std::string("ping")) >= 20; }, 20s));
  EXPECT_TRUE(logged("changes-ended").empty());
  EXPECT_EQ(logged("changes-connected").size(), 1u);
}

TEST_F(ChangeStream, waits_longer_after_each_failure_up_to_a_minute_and_again_from_one_after_a_handshake) {
  cloud::changes::timing().retry_second = 5ms;
  fake.route("GET", path_o1, Reply::refusal(503, "the stream is down"));
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-failed", 9));
  auto failed = logged("changes-failed");
  std::vector<long> waits;
  // The logged number counts retry seconds, not real time: at 5 ms each, the eight waits before
  // the ninth failure add up to 183 × 5 = 915 ms.
  for (std::size_t i = 0; i < 9; ++i) waits.push_back(failed[i].context.at("retry_in_s").get<long>());
  // Doubling after 32 would give 64, which is cut to the longest wait of 60 and stays there.
  EXPECT_EQ(waits, (std::vector<long>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
  EXPECT_EQ(failed[0].level, logs::Level::warn);
  EXPECT_EQ(failed[0].message, "the stream is down");

  // A good handshake starts the delays again.
  fake.websocket(path_o1, {});
  ASSERT_TRUE(logged_at_least("changes-connected", 1, 20s));
  fake.no_websocket(path_o1);
  // Counted while the connection is open, when no attempt can fail, so the entries from this index
  // on belong to the time after the close.
  auto before = logged("changes-failed").size();
  fake.ws_close();
  ASSERT_TRUE(logged_at_least("changes-failed", before + 2));
  failed = logged("changes-failed");
  EXPECT_EQ(failed[before].context, (json{{"retry_in_s", 1}}));
  EXPECT_EQ(failed[before + 1].context, (json{{"retry_in_s", 2}}));
}

TEST_F(ChangeStream, a_signed_out_answer_forgets_the_session_without_a_word) {
  fake.route("GET", path_o1, Reply::refusal(401, "who are you"));
  build(cloud::Saved{"t1", "o1"});
  ASSERT_TRUE(fs::exists(folder / "session.json"));
  start();
  ASSERT_TRUE(eventually([&] { return !cloud->signed_in(); }));
  // Long enough for about fifteen looks for a session at 20 ms each; the request count below shows
  // that none of them led to another request.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(folder / "session.json"));
  EXPECT_EQ(fake.count("GET", path_o1), 1u);
  EXPECT_TRUE(logged("changes-failed").empty());

  // Signing in again is noticed.
  fake.websocket(path_o1, {});
  // The same listener is still running and picks up the new session on its next look.
  cloud->hold(cloud::Saved{"t2", "o1"});
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
}

// A refusal of the token a handshake carried does not forget a session signed in meanwhile.
TEST_F(ChangeStream, a_signed_out_answer_to_an_older_token_keeps_the_newer_session) {
  Reply refused = Reply::refusal(401, "who are you");
  // The fake keeps this answer back until "handshake" is released, which gives the test time to
  // change the session while the request is under way.
  refused.hold = "handshake";
  fake.route("GET", path_o1, refused);
  build(cloud::Saved{"t1", "o1"});
  start();
  // The request carrying t1 must have arrived before t2 is held; otherwise the handshake might
  // carry t2 and the refusal would rightly apply to it.
  ASSERT_TRUE(fake.wait_for_holding(1));
  cloud->hold(cloud::Saved{"t2", "o1"});
  // Set before the release, so that the attempt with t2 that follows the refusal is accepted.
  fake.websocket(path_o1, {});
  fake.release("handshake");
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  EXPECT_TRUE(cloud->signed_in());
  EXPECT_EQ(cloud->scope()->token, "t2");
}

TEST_F(ChangeStream, a_missing_stream_is_told_once_and_tried_again_quietly) {
  cloud::changes::timing().retry_second = 5ms;
  fake.route("GET", path_o1, Reply::refusal(404, "no such org"));
  build(cloud::Saved{"t1", "o1"});
  start();
  // Five requests against one log entry show that retries go on after a 404 while the repeats stay
  // out of the log.
  ASSERT_TRUE(eventually([&] { return fake.count("GET", path_o1) >= 5; }));
  auto failed = logged("changes-failed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].level, logs::Level::warn);
  EXPECT_EQ(failed[0].message, "no such org");
}

TEST_F(ChangeStream, other_refusals_are_logged_with_their_sentence) {
  // A different answer per attempt, taken in order. The first two carry a sentence, which is
  // logged as it is; the last two carry none, so the message is made from the status.
  fake.route("GET", path_o1, std::vector<Reply>{Reply::refusal(409, "busy"), Reply::refusal(400, "bad request"),
                                                 Reply::json(500, "{}"), Reply::json(404, "")});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-failed", 4));
  std::vector<std::string> messages;
  for (const auto& e : logged("changes-failed")) messages.push_back(e.message);
  // More failures may be logged by the time the list is read, so only the first four are compared.
  messages.resize(4);
  EXPECT_EQ(messages, (std::vector<std::string>{"busy", "bad request",
                                                "Quorvel's server failed (500 Internal Server Error). Try again.",
                                                "Quorvel's server failed (404 Not Found). Try again."}));
}

TEST_F(ChangeStream, a_server_that_is_not_there_is_unreachable) {
  unsigned short port;
  {
    // Takes a free port and gives it up when the scope ends, leaving an address where nothing
    // listens.
    FakeApi gone;
    port = gone.port();
  }
  build(cloud::Saved{"t1", "o1"}, "http://127.0.0.1:" + std::to_string(port));
  start();
  ASSERT_TRUE(logged_at_least("changes-failed", 1));
  // Only the opening is compared, because the system's own error text follows it.
  EXPECT_TRUE(logged("changes-failed")[0].message.starts_with(
      "Quorvel couldn't reach its server, check your connection: "))
      << logged("changes-failed")[0].message;
}

// The stream over TLS, as the release's address has it: the certificate is checked against the
// system's authorities (here one of the test's own, through OpenSSL's SSL_CERT_FILE) and the host name.
TEST_F(ChangeStream, listens_over_tls_to_a_server_whose_certificate_names_its_host) {
  for (const std::string named : {"localhost", "elsewhere.invalid"}) {
    SCOPED_TRACE(named);
    FakeApi api;
    api.websocket(path_o1, {});
    write_certificate(folder, named);
    ::setenv("SSL_CERT_FILE", (folder / "cert.pem").c_str(), 1);
    // Made after the certificate is written, since the constructor loads the files, and anew in
    // each round so that it presents that round's name.
    TlsFront front(folder, api.port());
    // No lock is taken because no listener is running: none has started in the first round, and
    // the runtime was stopped before the second.
    entries.clear();
    // The address says localhost in both rounds, so the name in the certificate is the one thing
    // that decides the outcome.
    build(cloud::Saved{"t1", "o1"}, "https://localhost:" + std::to_string(front.port()));
    start();
    if (named == "localhost") {
      ASSERT_TRUE(logged_at_least("changes-connected", 1));
      ASSERT_TRUE(api.wait_for_ws_frames(1));
      EXPECT_EQ(api.ws_received().front(), "ping");
      EXPECT_EQ(api.requests().front().header("authorization"), "Bearer t1");
    } else {
      ASSERT_TRUE(logged_at_least("changes-failed", 1));
      EXPECT_TRUE(logged("changes-connected").empty());
      // The refusal comes during the TLS handshake, so the request with its token was never sent.
      EXPECT_TRUE(api.requests().empty());
    }
    // The same order as in TearDown, done here because the front and the fake are destroyed at the
    // end of each round and the listener must be gone by then. The next round needs a fresh
    // runtime, as this one has stopped.
    rt->stop();
    hub.reset();
    cloud.reset();
    rt = std::make_unique<runtime::Runtime>(4);
    ::unsetenv("SSL_CERT_FILE");
  }
}

TEST_F(ChangeStream, signing_out_sends_a_close_frame_soon) {
  cloud::changes::timing().session_check = 5s;
  fake.websocket(path_o1, {});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(cloud->forget_session());
  auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(fake.wait_for_ws_closes(1, 8s));
  // One full session check of 5 s plus half a second to spare: signing out has to be noticed by
  // the next check at the latest.
  EXPECT_LE(std::chrono::steady_clock::now() - asked, 5500ms);
  ASSERT_TRUE(logged_at_least("changes-ended", 1));
  EXPECT_EQ(logged("changes-ended")[0].message, "Signed out, or switched org");
  // Ten looks for a session fit in this time, enough to show that a signed-out listener doesn't
  // connect again.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(logged("changes-connected").size(), 1u);
}

TEST_F(ChangeStream, switching_org_reconnects_to_the_new_org) {
  fake.websocket(path_o1, {});
  fake.websocket("/v1/orgs/o%2F2/changes", {});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  // The slash in the id must be sent as %2F; left plain, it would split the id into two path
  // segments.
  cloud->hold(cloud::Saved{"t1", "o/2"});
  ASSERT_TRUE(logged_at_least("changes-connected", 2));
  EXPECT_EQ(fake.ws_closes(), 1u);
  auto requests = fake.requests();
  EXPECT_EQ(requests.back().target, "/v1/orgs/o%2F2/changes");
}

TEST_F(ChangeStream, a_peer_that_never_answers_the_close_does_not_hold_the_listener) {
  // Caps the wait for the peer's close frame. Noticing the new session takes up to 100 ms and the
  // cap adds 200 ms, far less than the 5 s allowed below.
  cloud::changes::timing().close = 200ms;
  fake.websocket(path_o1, WsScript{.deaf = true});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  // Set before the session changes, so the second connection meets a peer that answers.
  fake.websocket(path_o1, {});
  cloud->hold(cloud::Saved{"t2", "o1"});
  ASSERT_TRUE(logged_at_least("changes-connected", 2, 5s));
  EXPECT_EQ(logged("changes-ended")[0].message, "Signed out, or switched org");
}

TEST_F(ChangeStream, texts_said_before_a_connection_are_discarded_and_later_ones_sent_in_order) {
  fake.websocket(path_o1, {});
  build(std::nullopt);
  start();
  // Accepted although nobody is signed in: the text waits in the hub's queue and is thrown away
  // when a connection opens, so the server never gets messages from before it.
  ASSERT_TRUE(hub->say("live:{\"type\":\"close\"}"));
  std::this_thread::sleep_for(100ms);
  cloud->hold(cloud::Saved{"t1", "o1"});
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  // Waiting for the first frame shows the connection is past the point where old texts are
  // discarded; anything said earlier could be lost with them.
  ASSERT_TRUE(fake.wait_for_ws_frames(1));
  ASSERT_TRUE(hub->say("live:one"));
  ASSERT_TRUE(hub->say("live:two"));
  ASSERT_TRUE(eventually([&] { return received().size() >= 3; }));
  std::vector<std::string> said;
  // Pings go out on their own timer and may fall between the texts, so they are left out before
  // the order is compared.
  for (auto& f : received())
    if (f != "ping") said.push_back(f);
  EXPECT_EQ(said, (std::vector<std::string>{"live:one", "live:two"}));
}

TEST_F(ChangeStream, a_closed_queue_ends_the_connection) {
  fake.websocket(path_o1, {});
  build(cloud::Saved{"t1", "o1"});
  start();
  ASSERT_TRUE(logged_at_least("changes-connected", 1));
  // Closing the hub's queue ends the open connection with its own reason, and from then on say()
  // returns false.
  hub->close();
  ASSERT_TRUE(logged_at_least("changes-ended", 1));
  EXPECT_EQ(logged("changes-ended")[0].message, "The app stopped");
  EXPECT_FALSE(hub->say("live:late"));
}

}  // namespace
}  // namespace quorvel
