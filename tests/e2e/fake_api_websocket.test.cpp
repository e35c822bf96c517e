// The fake API server's websocket endpoint: scripted frames out, received frames recorded.

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "support/fake_api.hpp"

namespace quorvel::testing {
namespace {

namespace beast = boost::beast;
namespace asio = boost::asio;

// Connects a plain Beast client to the fake and follows one connection from upgrade to close. The
// two scripted frames arrive first and in order, then one frame goes each way on demand. Reads
// block, so each is placed where a frame or the close is due.
TEST(FakeApiWebsocket, sends_its_script_records_what_comes_and_closes_on_demand) {
  FakeApi fake;
  fake.websocket("/v1/orgs/o/changes", WsScript{{"changed", "changed:leads,tags"}, false});
  asio::io_context io;
  beast::websocket::stream<asio::ip::tcp::socket> ws(io);
  asio::ip::tcp::endpoint at(asio::ip::make_address("127.0.0.1"), fake.port());
  ws.next_layer().connect(at);
  // The decorator edits the upgrade request, so it must be set before the handshake sends it.
  ws.set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& req) {
    req.set(beast::http::field::authorization, "Bearer t");
  }));
  ws.handshake("127.0.0.1", "/v1/orgs/o/changes");
  beast::flat_buffer buffer;
  ws.read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "changed");
  // Reads append to the buffer; without this the next check would see "changedchanged:leads,tags".
  buffer.consume(buffer.size());
  ws.read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "changed:leads,tags");
  buffer.consume(buffer.size());

  ws.text(true);
  ws.write(asio::buffer(std::string("ping")));
  // A finished write does not mean the server has read the frame, hence the wait before looking at
  // what it received.
  ASSERT_TRUE(fake.wait_for_ws_frames(1));
  EXPECT_EQ(fake.ws_received(), std::vector<std::string>{"ping"});
  auto upgrade = fake.requests().back();
  EXPECT_EQ(upgrade.target, "/v1/orgs/o/changes");
  EXPECT_EQ(upgrade.header("authorization"), "Bearer t");
  EXPECT_EQ(fake.ws_open(), 1u);

  fake.ws_send("live:{\"type\":\"keeper\"}");
  ws.read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "live:{\"type\":\"keeper\"}");
  buffer.consume(buffer.size());

  fake.ws_close();
  beast::error_code ec;
  // The overload with an error code keeps the expected close from being thrown; closed is what
  // Beast reports after a proper closing handshake, unlike a dropped connection.
  ws.read(buffer, ec);
  EXPECT_EQ(ec, beast::websocket::error::closed);
}

}  // namespace
}  // namespace quorvel::testing
