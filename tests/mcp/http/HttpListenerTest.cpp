/*
 * Runs a real HttpListener on a loopback port and drives it with HttpTestClient sockets, so
 * statuses, framing, closes and time limits are checked from the client's side. A test calls
 * start(), which keeps the chosen port in port_, and then opens its clients on that port. The
 * plain echo handler shows which request an answer belongs to, while HoldingHandler keeps requests
 * inside the handler until the test lets them go. Time limits are made very short when the cut is
 * under test and very long when it must not happen. HeardEvents collects what the listener's own
 * threads report, so those tests wait for an event before they read the list.
 */
#include "mcp/http/HttpListener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/text/utf/Utf.h"
#include "mcp/http/HttpResponseWriter.h"
#include "support/protocol/HttpTestClient.h"

namespace qv::os {
namespace {

using test::HttpTestClient;

// Puts the method, target, body in brackets and peer into the answer, so a test can tell which
// request was read and how its body was framed. The target "/throw" takes the path of a handler
// that fails.
HttpResponse echo(const HttpRequest& request) {
  if (request.target == "/throw") throw std::runtime_error("handler fault");
  HttpResponse response;
  response.contentType = "text/plain";
  response.body = request.method + " " + request.target + " [" + request.body + "] " + request.peer;
  return response;
}

// A handler that keeps requests for "/hold" until released, so that a test can fill the serving places.
class HoldingHandler {
 public:
  // The handler keeps a pointer to this object, which therefore has to outlive the listener's use
  // of it. Requests for other targets skip the wait and are echoed at once.
  HttpListener::Handler handler() {
    return [this](const HttpRequest& request) {
      if (request.target == "/hold") {
        std::unique_lock lock(mutex_);
        // Counts arrivals and is not lowered on release, so waitHeld(2) means that two "/hold"
        // requests have come in since construction.
        ++held_;
        changed_.notify_all();
        // The wait gives up the mutex, so several requests can be held at the same time. released_
        // stays true once set, and a later "/hold" passes straight through.
        changed_.wait(lock, [this] { return released_; });
      }
      return echo(request);
    };
  }
  // Gives up after 30 seconds and returns false, so a request that never reaches the handler fails
  // the test instead of hanging it.
  bool waitHeld(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return held_ >= count; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int held_ = 0;
  bool released_ = false;
};

class HttpListenerTest : public ::testing::Test {
 protected:
  // An ASSERT inside this helper returns from the helper alone: after a failed start the test body
  // goes on, unless it checks for the failure itself.
  void start(HttpListener::Options options = {}, HttpListener::Handler handler = echo) {
    ASSERT_TRUE(listener_.start(std::move(options), std::move(handler)));
    port_ = listener_.port();
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    // Handlers that still wait on "/hold" must be let go before the listener is stopped, also when
    // a test ended early on a failed assertion.
    holding_.release();
    listener_.stop();
  }
  std::string portText() const { return std::to_string(port_); }

  // Declared before listener_, so it is destroyed after it: the handler given to the listener
  // points into this object.
  HoldingHandler holding_;
  HttpListener listener_;
  std::uint16_t port_ = 0;
};

// The local addresses in LISTEN state on `port`, read from the kernel's own tables.
std::set<std::string> listeningAddresses(std::uint16_t port) {
  std::set<std::string> found;
  char portHex[8];
  // The kernel's tables print the port as four upper-case hexadecimal digits, so 8080 is searched
  // as "1F90".
  std::snprintf(portHex, sizeof portHex, "%04X", port);
  // If a table cannot be opened, as on a machine without IPv6, the reads fail and it adds nothing.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // The first line holds the column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = local.find(':');
      // State 0A is LISTEN. The local field is "address:port", so the part after the colon is
      // compared with portHex and the part before it is kept.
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
    // The long form is ::1, printed as four such words. A wildcard listener would show up as all
    // zeros and fail here.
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
  // Both requests go out in one write, with the second starting right after the three body bytes.
  // Taking one byte too many or too few for the body would spoil the line "GET /b?q".
  ASSERT_TRUE(client.send("POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /b?q HTTP/1.1\r\n\r\n"));
  test::RawResponse first = client.readResponse();
  test::RawResponse second = client.readResponse();
  // The echo ends with the peer, whose port differs from run to run, so only the fixed first 12
  // characters are compared.
  EXPECT_EQ(first.body.substr(0, 12), "POST /a [abc");
  EXPECT_NE(first.head.find("Connection: keep-alive"), std::string::npos);
  EXPECT_EQ(second.body.substr(0, 11), "GET /b?q []");
  EXPECT_NE(second.body.find("127.0.0.1:"), std::string::npos);

  HttpTestClient old(port_);
  ASSERT_TRUE(old.send("GET /c HTTP/1.0\r\n\r\n"));
  const test::RawResponse answer = old.readResponse();
  // HTTP/1.0 knows no chunked bodies, so this client needs the length to find the end of the
  // answer.
  EXPECT_NE(answer.head.find("Content-Length: "), std::string::npos);
  EXPECT_NE(answer.head.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(old.closedWithin(3'000));

  HttpTestClient faulty(port_);
  ASSERT_TRUE(faulty.send("GET /throw HTTP/1.1\r\n\r\n"));
  const test::RawResponse fault = faulty.readResponse();
  EXPECT_EQ(fault.status, 500);
  // The client gets a fixed text; the exception's own message, "handler fault", stays out of the
  // response.
  EXPECT_EQ(fault.body, "Internal error\n");
}

TEST_F(HttpListenerTest, RefusesOversizedHeadsAndBodies) {
  start();
  // Builds a head whose closing blank line starts at the given offset. The opening part takes 20
  // bytes, so 16,384 is reached with 16,364 letters; an offset below 20 would make the subtraction
  // wrap around.
  const auto headEndingAt = [](std::size_t blankLineAt) {
    std::string head = "GET /h HTTP/1.1\r\nx: ";
    head += std::string(blankLineAt - head.size(), 'a');
    return head + "\r\n\r\n";
  };
  HttpTestClient atLimit(port_);
  // The limit counts the bytes in front of the blank line: 16,384 are still served, and one more
  // gives 431.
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
  // The declared length is 4 MiB plus one byte, and no body follows: the refusal has to come from
  // the header alone.
  ASSERT_TRUE(bigBody.send("POST /b HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n"));
  refused = bigBody.readResponse();
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.body, "The request body is too large\n");
}

TEST_F(HttpListenerTest, SendsOneInterimContinueBeforeAnExpectedBody) {
  start();
  HttpTestClient client(port_);
  ASSERT_TRUE(client.send("POST /e HTTP/1.1\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n"));
  // The client holds its body back until the interim answer is there. A second 100 would be taken
  // for the final answer below and fail the check for 200.
  EXPECT_EQ(client.readResponse().status, 100);
  ASSERT_TRUE(client.send("hi"));
  const test::RawResponse answer = client.readResponse();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body.substr(0, 11), "POST /e [hi");
}

TEST_F(HttpListenerTest, CutsClientsThatHoldAConnectionWithoutFinishingARequest) {
  HttpListener::Options options;
  // Both limits stay well below the 3 seconds the clients wait, so a cut that comes too late is
  // seen as a failure.
  options.requestTimeoutMs = 300;
  options.headTimeoutMs = 600;
  start(options);

  HttpTestClient halfHead(port_);
  // The Host line has no end and no blank line follows, so the head itself is incomplete and the
  // 408 speaks of the request.
  ASSERT_TRUE(halfHead.send("GET /slow HTTP/1.1\r\nHost: x"));
  test::RawResponse answer = halfHead.readResponse(3'000);
  EXPECT_EQ(answer.status, 408);
  EXPECT_EQ(answer.body, "The request did not arrive in time\n");

  HttpTestClient slowBody(port_);
  // The head is complete but only 3 of the 10 declared bytes arrive, so the 408 speaks of the
  // body.
  ASSERT_TRUE(slowBody.send("POST /slow HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
  answer = slowBody.readResponse(3'000);
  EXPECT_EQ(answer.status, 408);
  EXPECT_EQ(answer.body, "The request body did not arrive in time\n");

  HttpTestClient silent(port_);
  EXPECT_TRUE(silent.closedWithin(3'000));
  EXPECT_EQ(silent.buffered(), "");  // idle connections end without a response
}

TEST_F(HttpListenerTest, RefusesRequestsBeyondTheServingCapWhileTheOthersGoOn) {
  HttpListener::Options options;
  options.maxConnections = 2;
  start(options, holding_.handler());
  HttpTestClient first(port_);
  HttpTestClient second(port_);
  ASSERT_TRUE(first.send("GET /hold HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(second.send("GET /hold HTTP/1.1\r\n\r\n"));
  // A send that returned does not mean that the handler runs. Without this wait the third client
  // could still find a free serving place.
  ASSERT_TRUE(holding_.waitHeld(2));

  HttpTestClient third(port_);
  ASSERT_TRUE(third.send("GET /3 HTTP/1.1\r\n\r\n"));
  const test::RawResponse refused = third.readResponse();
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.head.find("Retry-After: 1"), std::string::npos);
  EXPECT_EQ(refused.body, "Too many connections - try again in a moment\n");
  EXPECT_TRUE(third.closedWithin(4'000));
  // Only the third connection was turned away; the two held ones do not count.
  EXPECT_EQ(listener_.refusedConnections(), 1u);

  holding_.release();
  ASSERT_EQ(first.readResponse().status, 200);
  ASSERT_EQ(second.readResponse().status, 200);
  // The first connection was kept open through the refusal and takes another request.
  ASSERT_TRUE(first.send("GET /again HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(first.readResponse().status, 200);
}

// Connections that send nothing, or half a head, or that a served client keeps, take no serving place;
// past the cap of open connections the one that waited longest goes, a served client's kept one last.
TEST_F(HttpListenerTest, IdleAndHalfSentConnectionsNeverKeepARealRequestOut) {
  HttpListener::Options options;
  // The 40 holders alone are more than three times this cap, so waiting connections have to be
  // pushed out for the later clients to get in.
  options.maxOpenConnections = 12;
  // Called with the parsed head: a response refuses the request, and nullopt lets it go on to its
  // body and the handler.
  options.headCheck = [](const HttpRequest& request) -> std::optional<HttpResponse> {
    if (request.first("authorization") == nullptr) return plainHttpResponse(401, "No token");
    return std::nullopt;
  };
  start(options);
  HttpTestClient kept(port_);
  ASSERT_TRUE(kept.send("GET /kept HTTP/1.1\r\nAuthorization: t\r\n\r\n"));
  ASSERT_EQ(kept.readResponse().status, 200);

  std::vector<std::unique_ptr<HttpTestClient>> holders;
  for (int i = 0; i < 40; ++i) {
    holders.push_back(std::make_unique<HttpTestClient>(port_));
    ASSERT_TRUE(holders.back()->connected());
    // Odd holders send a head without its blank line and even ones stay silent, so 20 of each kind
    // compete for the 12 open connections.
    if (i % 2 == 1) {
      ASSERT_TRUE(holders.back()->send("POST /x HTTP/1.1\r\nHost: a"));
    }
  }
  // A body without the token is refused after its head: it never holds a place while it trickles.
  HttpTestClient untokened(port_);
  // Only 2 of 100,000 body bytes are sent, so an answer can come only if the check does not wait
  // for the body.
  ASSERT_TRUE(untokened.send("POST /x HTTP/1.1\r\nContent-Length: 100000\r\n\r\nab"));
  EXPECT_EQ(untokened.readResponse().status, 401);

  HttpTestClient real(port_);
  ASSERT_TRUE(real.send("GET /real HTTP/1.1\r\nAuthorization: t\r\n\r\n"));
  const test::RawResponse answer = real.readResponse();
  EXPECT_EQ(answer.status, 200) << answer.head;
  // Pushing out a waiting connection is not counted as a refusal, although many were closed here.
  EXPECT_EQ(listener_.refusedConnections(), 0u);
  // The served client's kept connection outlived the waiting ones pushed out before it.
  ASSERT_TRUE(kept.send("GET /kept HTTP/1.1\r\nAuthorization: t\r\n\r\n"));
  EXPECT_EQ(kept.readResponse().status, 200);
}

// Heads with the token whose bodies are held back, on their own connections.
std::vector<std::unique_ptr<HttpTestClient>> heldBackBodies(std::uint16_t port, int count) {
  // The clients are handed to the caller, who keeps them for as long as the requests are to stay
  // half sent.
  std::vector<std::unique_ptr<HttpTestClient>> holders;
  for (int i = 0; i < count; ++i) {
    holders.push_back(std::make_unique<HttpTestClient>(port));
    // Two of 4,000,000 bytes leave the body unfinished. EXPECT is used because ASSERT returns
    // without a value, which a function with a result cannot do.
    EXPECT_TRUE(
        holders.back()->send("POST /x HTTP/1.1\r\nAuthorization: t\r\nContent-Length: 4000000\r\n\r\nab"));
  }
  return holders;
}

// Looks for the header alone and not at its value, so the tests can send "t". The name is asked
// for in lower case, although the clients send it as "Authorization".
std::optional<HttpResponse> tokenRequired(const HttpRequest& request) {
  if (request.first("authorization") == nullptr) return plainHttpResponse(401, "No token");
  return std::nullopt;
}

// A client with the token that sends heads and holds their bodies back holds no serving place: the
// others are served while the held requests still wait, their body time far off.
TEST_F(HttpListenerTest, HeldBackBodiesKeepNoClientOut) {
  HttpListener::Options options;
  // Six held bodies stand against two serving places: if a held body took a place, the real
  // requests would find none.
  options.maxConnections = 2;
  // Ten minutes for both limits, so no holder is cut while the test runs and frees a place by
  // that.
  options.bodyTimeoutMs = 600'000;
  options.requestTimeoutMs = 600'000;
  options.headCheck = tokenRequired;
  start(options);
  const auto holders = heldBackBodies(port_, 6);
  for (int i = 0; i < 3; ++i) {
    HttpTestClient real(port_);
    ASSERT_TRUE(real.send("POST /real HTTP/1.1\r\nAuthorization: t\r\nContent-Length: 2\r\n\r\nok"));
    const test::RawResponse answer = real.readResponse();
    EXPECT_EQ(answer.status, 200) << answer.head;
    EXPECT_NE(answer.body.find("[ok]"), std::string::npos);
  }
  EXPECT_EQ(listener_.refusedConnections(), 0u);
  for (const auto& holder : holders) {
    // Asked without waiting: the connection is still open, and the empty buffer below shows that
    // it got no early answer either.
    EXPECT_FALSE(holder->closedWithin(0));
    EXPECT_EQ(holder->buffered(), "");
  }
}

// A held request is cut after the body time, not the request time.
TEST_F(HttpListenerTest, HeldBackBodiesAreCutAfterTheBodyTime) {
  HttpListener::Options options;
  options.maxConnections = 2;
  // The request time is ten minutes, so a 408 within the 30 seconds of reading can come only from
  // this limit.
  options.bodyTimeoutMs = 300;
  options.requestTimeoutMs = 600'000;
  options.headCheck = tokenRequired;
  start(options);
  // The loop keeps the returned vector alive until it ends, so the later holders stay connected
  // while the first is read.
  for (const auto& holder : heldBackBodies(port_, 3)) {
    const test::RawResponse cut = holder->readResponse(30'000);
    EXPECT_EQ(cut.status, 408);
    EXPECT_EQ(cut.body, "The request body did not arrive in time\n");
  }
}

TEST_F(HttpListenerTest, ANewConnectionMustSendItsWholeHeadWithinTheHeadTime) {
  HttpListener::Options options;
  // Far below the request time of one minute, so a close within the ten seconds allowed here comes
  // from the head time.
  options.headTimeoutMs = 300;
  options.requestTimeoutMs = 60'000;
  start(options);
  HttpTestClient silent(port_);
  HttpTestClient trickling(port_);
  ASSERT_TRUE(trickling.send("GET /slow HTTP/1.1\r\n"));
  // Bytes keep coming until the listener gives up: the head time is counted from the accept, and no
  // byte renews it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!trickling.closedWithin(50) && std::chrono::steady_clock::now() < until) (void)trickling.send("X");
  // The loop also ends when its ten seconds are over, so this tells a cut connection from one the
  // listener let run on.
  EXPECT_TRUE(trickling.closedWithin(0) || trickling.buffered().find(" 408 ") != std::string::npos);
  EXPECT_TRUE(silent.closedWithin(10'000));
  // A client that sent no byte gets a bare close, while the trickling one had begun a request and
  // gets a 408 first.
  EXPECT_EQ(silent.buffered(), "");
  EXPECT_NE(trickling.buffered().find(" 408 "), std::string::npos) << trickling.buffered();
}

// What an observer heard, by connection; the listener calls it from several threads.
class HeardEvents {
 public:
  HttpListener::Observer observer() {
    return [this](const HttpListener::Event& event) {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    };
  }
  // Returns a copy made under the lock, in the order of arrival, so a test can look through it
  // while the listener's threads go on adding events.
  std::vector<HttpListener::Event> of(std::uint64_t connection) {
    std::lock_guard lock(mutex_);
    std::vector<HttpListener::Event> found;
    for (const HttpListener::Event& event : events_)
      if (event.connection == connection) found.push_back(event);
    return found;
  }
  // Closing is reported by another thread and may come after the client has read its answer. Looks
  // up to 300 times, 10 ms apart, so about 3 seconds, and wants Closed to be the connection's last
  // event.
  bool closed(std::uint64_t connection) {
    for (int waited = 0; waited < 300; ++waited) {
      const auto events = of(connection);
      if (!events.empty() && events.back().kind == HttpListener::EventKind::Closed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<HttpListener::Event> events_;
};

// Drops all but the kinds and keeps their order, so a connection's whole course can be compared in
// one check.
std::vector<HttpListener::EventKind> kindsOf(const std::vector<HttpListener::Event>& events) {
  std::vector<HttpListener::EventKind> kinds;
  for (const HttpListener::Event& event : events) kinds.push_back(event.kind);
  return kinds;
}

TEST_F(HttpListenerTest, AnObserverHearsEachConnectionWithItsRequestsTraceText) {
  using Kind = HttpListener::EventKind;
  HeardEvents heard;
  HttpListener::Options options;
  options.maxConnections = 1;
  // With one open connection allowed, a second one gets in only if the first can be pushed out.
  options.maxOpenConnections = 1;
  options.observer = heard.observer();
  start(options, holding_.handler());
  // Longer than the 64 characters that an event keeps, so the cut can be seen.
  const std::string trace(80, 't');
  const std::string head = "POST /hold HTTP/1.1\r\nX-Qv-Trace: " + trace + "\r\nContent-Length: 3\r\n\r\n";
  {
    HttpTestClient client(port_);
    ASSERT_TRUE(client.send(head + "abc"));
    // The first request must be in the handler before the second client connects; a connection
    // that merely waits could be pushed out instead.
    ASSERT_TRUE(holding_.waitHeld(1));
    // The only connection is serving: a new one cannot push it out and is refused at once.
    HttpTestClient over(port_);
    EXPECT_EQ(over.readResponse().status, 503);
    EXPECT_TRUE(over.closedWithin(4'000));
    holding_.release();
    ASSERT_EQ(client.readResponse().status, 200);
  }
  // Connections are numbered from 1 in the order they came: the served client is 1, the refused
  // one 2, and the two opened further down are 3 and 4.
  ASSERT_TRUE(heard.closed(1));
  ASSERT_TRUE(heard.closed(2));

  const auto served = heard.of(1);
  // The client goes out of scope after its answer, which gives PeerClosed before Closed.
  ASSERT_EQ(kindsOf(served), (std::vector<Kind>{Kind::Accepted, Kind::RequestRead, Kind::ResponseSent,
                                                Kind::PeerClosed, Kind::Closed}));
  // head already contains the blank line, so only the three bytes "abc" are added.
  EXPECT_EQ(served[1].bytes, head.size() + 3);
  EXPECT_EQ(served[1].trace, trace.substr(0, 64));
  EXPECT_EQ(served[2].status, 200);
  EXPECT_EQ(served[2].trace, trace.substr(0, 64));
  EXPECT_EQ(served[3].trace, "");  // not a request's event
  EXPECT_EQ(served[0].peer.rfind("127.0.0.1:", 0), 0u) << served[0].peer;
  const auto refused = heard.of(2);
  // A connection over the cap has no Accepted event; its course starts with the refusal.
  ASSERT_EQ(kindsOf(refused), (std::vector<Kind>{Kind::Refused, Kind::Closed}));
  EXPECT_EQ(refused[0].status, 503);
  // This client sent nothing, so the count cannot come from a request.
  EXPECT_GT(refused[0].bytes, 0u);

  // A request the listener itself refuses is heard with its status; stopping is heard by a kept one.
  HttpTestClient oversized(port_);
  ASSERT_TRUE(oversized.send("POST /b HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n"));
  EXPECT_EQ(oversized.readResponse().status, 413);
  // Waits until this connection is gone, since only one may be open and the next client needs its
  // place.
  ASSERT_TRUE(heard.closed(3));
  EXPECT_EQ(heard.of(3).at(1).status, 413);
  HttpTestClient kept(port_);
  ASSERT_TRUE(kept.send("GET /k HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(kept.readResponse().status, 200);
  listener_.stop();
  // Read without waiting, so stop() must have reported this before it returned. Index 3 follows
  // the accept, the request and the answer.
  EXPECT_EQ(kindsOf(heard.of(4)).at(3), Kind::Stopping);
}

TEST_F(HttpListenerTest, APortHeldByAnotherListenerFailsWithTheUsersText) {
  start();
  HttpListener::Options options;
  // Asks for the very port that the fixture's listener holds, so the bind has to fail.
  options.port = port_;
  HttpListener second;
  const Status started = second.start(options, echo);
  ASSERT_FALSE(started);
  // The error carries the system's errno value unchanged, which describeListenError turns into the
  // user's text below.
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
