#include "mcp/http/HttpListener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>

#include "core/text/Utf.h"
#include "support/HttpTestClient.h"

namespace qv::os {
namespace {

using test::HttpTestClient;

HttpResponse echo(const HttpRequest& request) {
  if (request.target == "/throw") throw std::runtime_error("handler fault");
  HttpResponse response;
  response.contentType = "text/plain";
  response.body = request.method + " " + request.target + " [" + request.body + "] " + request.peer;
  return response;
}

class HttpListenerTest : public ::testing::Test {
 protected:
  void start(HttpListener::Options options = {}) {
    ASSERT_TRUE(listener_.start(std::move(options), echo));
    port_ = listener_.port();
    ASSERT_NE(port_, 0);
  }
  std::string portText() const { return std::to_string(port_); }

  HttpListener listener_;
  std::uint16_t port_ = 0;
};

// The local addresses in LISTEN state on `port`, read from the kernel's own tables.
std::set<std::string> listeningAddresses(std::uint16_t port) {
  std::set<std::string> found;
  char portHex[8];
  std::snprintf(portHex, sizeof portHex, "%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = local.find(':');
      if (state == "0A" && local.substr(colon + 1) == portHex) found.insert(local.substr(0, colon));
    }
  }
  return found;
}

TEST_F(HttpListenerTest, ListensOnTheLoopbackAddressesOfBothFamiliesOnOnePort) {
  start();
  const std::set<std::string> addresses = listeningAddresses(port_);
  EXPECT_TRUE(addresses.count("0100007F")) << "127.0.0.1";
  for (const std::string& address : addresses) {
    EXPECT_TRUE(address == "0100007F" || address == "00000000000000000000000001000000") << address;
  }
  HttpTestClient v6(port_, true);
  if (v6.connected()) {  // machines without IPv6 listen on 127.0.0.1 alone
    ASSERT_TRUE(v6.send("GET /x HTTP/1.1\r\n\r\n"));
    EXPECT_NE(v6.readResponse().body.find("[::1]:"), std::string::npos);
  }
}

TEST_F(HttpListenerTest, AnswersPipelinedRequestsInOrderAndFramesHttp10ByLength) {
  start();
  HttpTestClient client(port_);
  ASSERT_TRUE(client.send("POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /b?q HTTP/1.1\r\n\r\n"));
  test::RawResponse first = client.readResponse();
  test::RawResponse second = client.readResponse();
  EXPECT_EQ(first.body.substr(0, 12), "POST /a [abc");
  EXPECT_NE(first.head.find("Connection: keep-alive"), std::string::npos);
  EXPECT_EQ(second.body.substr(0, 11), "GET /b?q []");
  EXPECT_NE(second.body.find("127.0.0.1:"), std::string::npos);

  HttpTestClient old(port_);
  ASSERT_TRUE(old.send("GET /c HTTP/1.0\r\n\r\n"));
  const test::RawResponse answer = old.readResponse();
  EXPECT_NE(answer.head.find("Content-Length: "), std::string::npos);
  EXPECT_NE(answer.head.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(old.closedWithin(3'000));

  HttpTestClient faulty(port_);
  ASSERT_TRUE(faulty.send("GET /throw HTTP/1.1\r\n\r\n"));
  const test::RawResponse fault = faulty.readResponse();
  EXPECT_EQ(fault.status, 500);
  EXPECT_EQ(fault.body, "Internal error\n");
}

TEST_F(HttpListenerTest, RefusesOversizedHeadsAndBodies) {
  start();
  const auto headEndingAt = [](std::size_t blankLineAt) {
    std::string head = "GET /h HTTP/1.1\r\nx: ";
    head += std::string(blankLineAt - head.size(), 'a');
    return head + "\r\n\r\n";
  };
  HttpTestClient atLimit(port_);
  ASSERT_TRUE(atLimit.send(headEndingAt(16'384)));
  EXPECT_EQ(atLimit.readResponse().status, 200);

  HttpTestClient overLimit(port_);
  ASSERT_TRUE(overLimit.send(headEndingAt(16'385)));
  test::RawResponse refused = overLimit.readResponse();
  EXPECT_EQ(refused.status, 431);
  EXPECT_EQ(refused.body, "The request head is too large\n");
  EXPECT_TRUE(overLimit.closedWithin(3'000));

  HttpTestClient endless(port_);  // a head that never ends is cut at the limit, not buffered forever
  ASSERT_TRUE(endless.send("GET /h HTTP/1.1\r\nx: " + std::string(40'000, 'a')));
  EXPECT_EQ(endless.readResponse().status, 431);

  HttpTestClient bigBody(port_);
  ASSERT_TRUE(bigBody.send("POST /b HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n"));
  refused = bigBody.readResponse();
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.body, "The request body is too large\n");
}

TEST_F(HttpListenerTest, SendsOneInterimContinueBeforeAnExpectedBody) {
  start();
  HttpTestClient client(port_);
  ASSERT_TRUE(client.send("POST /e HTTP/1.1\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n"));
  EXPECT_EQ(client.readResponse().status, 100);
  ASSERT_TRUE(client.send("hi"));
  const test::RawResponse answer = client.readResponse();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body.substr(0, 11), "POST /e [hi");
}

TEST_F(HttpListenerTest, CutsClientsThatHoldAConnectionWithoutFinishingARequest) {
  HttpListener::Options options;
  options.requestTimeoutMs = 300;
  options.idleTimeoutMs = 600;
  start(options);

  HttpTestClient halfHead(port_);
  ASSERT_TRUE(halfHead.send("GET /slow HTTP/1.1\r\nHost: x"));
  test::RawResponse answer = halfHead.readResponse(3'000);
  EXPECT_EQ(answer.status, 408);
  EXPECT_EQ(answer.body, "The request did not arrive in time\n");

  HttpTestClient slowBody(port_);
  ASSERT_TRUE(slowBody.send("POST /slow HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
  answer = slowBody.readResponse(3'000);
  EXPECT_EQ(answer.status, 408);
  EXPECT_EQ(answer.body, "The request body did not arrive in time\n");

  HttpTestClient silent(port_);
  EXPECT_TRUE(silent.closedWithin(3'000));
  EXPECT_EQ(silent.buffered(), "");  // idle connections end without a response
}

TEST_F(HttpListenerTest, RefusesConnectionsBeyondTheCapWhileTheOthersGoOn) {
  HttpListener::Options options;
  options.maxConnections = 2;
  start(options);
  HttpTestClient first(port_);
  HttpTestClient second(port_);
  ASSERT_TRUE(first.send("GET /1 HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(second.send("GET /2 HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(first.readResponse().status, 200);
  ASSERT_EQ(second.readResponse().status, 200);

  HttpTestClient third(port_);
  const test::RawResponse refused = third.readResponse();
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.head.find("Retry-After: 1"), std::string::npos);
  EXPECT_EQ(refused.body, "Too many connections - try again in a moment\n");
  EXPECT_TRUE(third.closedWithin(4'000));
  EXPECT_EQ(listener_.refusedConnections(), 1u);

  ASSERT_TRUE(first.send("GET /again HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(first.readResponse().status, 200);
}

TEST_F(HttpListenerTest, APortHeldByAnotherListenerFailsWithTheUsersText) {
  start();
  HttpListener::Options options;
  options.port = port_;
  HttpListener second;
  const Status started = second.start(options, echo);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().code, static_cast<std::uint32_t>(EADDRINUSE));
  EXPECT_FALSE(second.running());
  EXPECT_EQ(toUtf8(describeListenError(started.error(), port_)),
            "port " + portText() + " is already in use by another program");
  // The first listener still serves, and stop ends a kept connection.
  HttpTestClient client(port_);
  ASSERT_TRUE(client.send("GET /k HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(client.readResponse().status, 200);
  listener_.stop();
  EXPECT_TRUE(client.closedWithin(2'000));
}

}  // namespace
}  // namespace qv::os
