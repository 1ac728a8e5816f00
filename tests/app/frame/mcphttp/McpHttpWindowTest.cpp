// MCP over HTTP through the real main window: it listens from the start-up continuation when the
// settings ask for it, carries calls to the window thread, answers waiting calls when it stops, follows
// a new port and a new token, and refuses to listen where it must not.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/LinkedStart.h"
#include "app/frame/support/ShownFrame.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "app/mcphttp/IMcpHttpListener.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "app/output/OutputComponent.h"
#include "core/diagnostics/TraceProvider.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/protocol/FreePort.h"
#include "support/protocol/HttpTestClient.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

// Swallows the window's wake-ups for HTTP tool calls, counting them: a call then stays in the queue.
class HeldWakeUps : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != frameEventType(FrameMessage::McpHttpActivity)) return false;
    ++count;
    return true;
  }
  int count = 0;
};

std::string mcpPost(std::uint16_t port, const std::string& token, const std::string& body,
                    const std::string& session = {}) {
  std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nAuthorization: Bearer " + token + "\r\nContent-Type: application/json\r\n";
  if (!session.empty()) request += "Mcp-Session-Id: " + session + "\r\n";
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string sessionOf(const test::RawResponse& response) {
  const std::size_t at = response.head.find("Mcp-Session-Id: ");
  return at == std::string::npos ? std::string() : response.head.substr(at + 16, 32);
}

constexpr const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
    R"("capabilities":{},"clientInfo":{"name":"window-test","version":"1"}}})";
constexpr const char* kStatusCall =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"varnek_status","arguments":{}}})";

class McpHttpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    ::chmod(folder.path("run").c_str(), 0700);
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.mcp.httpEnabled = true;
    start.settings.mcp.httpPort = test::freeLoopbackPort();
    start.settings.mcp.allowWindow = true;
  }
  void makeMainWindow() {
    coordinator = std::make_unique<InstanceCoordinator>(u"VarnekMcpHttpTest",
                                                        Result<std::u16string>(folder.wide("run")));
    start.coordinator = coordinator.get();
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    QCoreApplication::sendPostedEvents(frame.get(), frameEventType(FrameMessage::StartupContinue));
  }
  std::uint16_t port() const { return static_cast<std::uint16_t>(start.settings.mcp.httpPort); }
  // MCP over HTTP as the settings window reads and changes it.
  IMcpHttpAccess& http() const { return test::peerOf<IMcpHttpAccess>(*frame); }

  // Sends one request from another thread while the window's event loop runs.
  test::RawResponse exchange(const std::string& request, std::uint16_t onPort = 0) {
    test::RawResponse response;
    std::atomic<bool> done{false};
    std::thread client([&] {
      test::HttpTestClient connection(onPort != 0 ? onPort : port());
      if (connection.send(request)) response = connection.readResponse(20'000);
      done = true;
    });
    EXPECT_TRUE(test::waitForQtCondition([&] { return done.load(); }));
    client.join();
    return response;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<InstanceCoordinator> coordinator;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(McpHttpWindowTest, TheMainWindowListensWithItsTokenAndAnswersToolCallsOnItsThread) {
  makeMainWindow();
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening) << toUtf8(http().mcpHttpStatus().text);
  EXPECT_EQ(toUtf8(http().mcpHttpStatus().text), "http://127.0.0.1:" + std::to_string(port()) + "/mcp");
  struct stat facts {};
  ASSERT_EQ(::stat(folder.path("data/mcp-http.token").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
  const std::string token = *http().mcpHttpToken();

  EXPECT_EQ(exchange(mcpPost(port(), "vnk_wrong", kInitialize)).status, 401);
  const test::RawResponse opened = exchange(mcpPost(port(), token, kInitialize));
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string session = sessionOf(opened);
  ASSERT_EQ(session.size(), 32u);
  const test::RawResponse status = exchange(mcpPost(port(), token, kStatusCall, session));
  EXPECT_EQ(status.status, 200);
  EXPECT_NE(status.body.find(R"("isError":false)"), std::string::npos) << status.body;
  EXPECT_NE(status.body.find(R"("source":{"nodeId")"), std::string::npos) << status.body;

  // A new token refuses the old one at once.
  EXPECT_TRUE(http().regenerateMcpHttpToken());
  const std::string renewed = *http().mcpHttpToken();
  EXPECT_NE(renewed, token);
  EXPECT_EQ(exchange(mcpPost(port(), token, kStatusCall, session)).status, 401);

  // A token that cannot be stored is refused, and the one in use stays in use.
  std::filesystem::remove(folder.path("data/mcp-http.token"));
  std::filesystem::create_directories(folder.path("data/mcp-http.token/held"));
  const Checked<void> unstored = http().regenerateMcpHttpToken();
  ASSERT_FALSE(unstored);
  EXPECT_TRUE(unstored.problem().starts_with(u"The token could not be made: ")) << toUtf8(unstored.problem());
  EXPECT_EQ(*http().mcpHttpToken(), renewed);
  EXPECT_EQ(exchange(mcpPost(port(), renewed, kInitialize)).status, 200);
}

// Any local program can open connections without the token: held idle or half-sent, they never keep the
// window's AI clients out.
TEST_F(McpHttpWindowTest, IdleAndHalfSentConnectionsDoNotShutTheEndpoint) {
  makeMainWindow();
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening);
  const std::string token = *http().mcpHttpToken();
  std::vector<std::unique_ptr<test::HttpTestClient>> holders;
  for (int i = 0; i < 80; ++i) {
    holders.push_back(std::make_unique<test::HttpTestClient>(port()));
    ASSERT_TRUE(holders.back()->connected());
    if (i % 3 == 0) {
      ASSERT_TRUE(holders.back()->send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
  }
  const test::RawResponse opened = exchange(mcpPost(port(), token, kInitialize));
  ASSERT_EQ(opened.status, 200) << opened.head << opened.body;
  const test::RawResponse status = exchange(mcpPost(port(), token, kStatusCall, sessionOf(opened)));
  EXPECT_EQ(status.status, 200) << status.head;
  EXPECT_NE(status.body.find("\"result\""), std::string::npos) << status.body;
}

TEST_F(McpHttpWindowTest, AskedForATraceTheConnectionsGoToTheTraceFileWithTheirTraceTexts) {
  ::setenv("VARNEK_TRACE", "5", 1);
  makeMainWindow();
  // The window starts the trace session once its log file is open, shortly after it opens.
  ASSERT_TRUE(test::waitForQtCondition([] { return traceEventsEnabled(); }));
  ::unsetenv("VARNEK_TRACE");
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening) << toUtf8(http().mcpHttpStatus().text);
  ASSERT_TRUE(traceEventsEnabled());
  const std::string token = *http().mcpHttpToken();
  std::string request = mcpPost(port(), token, kInitialize);
  request.insert(request.find("\r\n") + 2, "X-Qv-Trace: case-4711\r\n");
  EXPECT_EQ(exchange(request).status, 200);
  const auto answered = [this] {
    std::size_t count = 0;
    std::istringstream lines(folder.read("data/logs/varnek-trace.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      if (line.find(R"("event":"HttpConnection")") == std::string::npos) continue;
      if (line.find(R"("Kind":3)") != std::string::npos &&
          line.find(R"("Status":200)") != std::string::npos &&
          line.find(R"("Trace":"case-4711")") != std::string::npos)
        ++count;
    }
    return count;
  };
  // The listener notes a response once it is sent, which the client may see first.
  EXPECT_TRUE(test::waitForQtCondition([&] { return answered() > 0; }));
  disableTraceSession();

  const std::string trace = folder.read("data/logs/varnek-trace.jsonl");
  EXPECT_EQ(answered(), 1u) << trace;
  EXPECT_EQ(trace.find(token), std::string::npos);  // the token never reaches the file
}

TEST_F(McpHttpWindowTest, StoppingAnswersTheCallsStillWaitingForTheWindow) {
  makeMainWindow();
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening);
  const std::string token = *http().mcpHttpToken();
  const test::RawResponse opened = exchange(mcpPost(port(), token, kInitialize));
  const std::string session = sessionOf(opened);

  // The window's wake-up for the call is held back, so the call waits in the queue until HTTP stops;
  // the wake-up says it is queued.
  HeldWakeUps held;
  QCoreApplication::processEvents();
  frame->installEventFilter(&held);
  test::RawResponse waiting;
  std::thread client([&] {
    test::HttpTestClient connection(port());
    if (connection.send(mcpPost(port(), token, kStatusCall, session)))
      waiting = connection.readResponse(20'000);
  });
  const bool queued = test::waitForQtCondition([&] { return held.count > 0; });
  Settings off = frame->settings();
  off.mcp.httpEnabled = false;
  EXPECT_GT(frame->applySettings(off), 0u);
  frame->removeEventFilter(&held);
  ASSERT_TRUE(queued);
  client.join();
  EXPECT_EQ(waiting.status, 200);
  EXPECT_NE(waiting.body.find("MCP over HTTP stopped."), std::string::npos) << waiting.body;
  EXPECT_NE(waiting.body.find(R"("isError":true)"), std::string::npos) << waiting.body;
  test::HttpTestClient after(port());
  EXPECT_FALSE(after.connected());
}

TEST_F(McpHttpWindowTest, ANewPortRestartsTheListenerAndAHeldPortFailsWithItsText) {
  makeMainWindow();
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening);
  const std::uint16_t first = port();
  const std::string token = *http().mcpHttpToken();

  // Another program holds the next port.
  const std::uint16_t held = test::freeLoopbackPort();
  os::HttpListener other;
  os::HttpListener::Options options;
  options.port = held;
  ASSERT_TRUE(other.start(options, [](const HttpRequest&) { return HttpResponse{}; }));
  frame->settings().mcp.httpPort = held;
  test::peerOf<IMcpHttpListener>(*frame).applyMcpHttp();
  EXPECT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Failed);
  EXPECT_EQ(toUtf8(http().mcpHttpStatus().text),
            "port " + std::to_string(held) + " is already in use by another program");
  test::HttpTestClient gone(first);
  EXPECT_FALSE(gone.connected());

  const std::uint16_t moved = test::freeLoopbackPort();
  frame->settings().mcp.httpPort = moved;
  test::peerOf<IMcpHttpListener>(*frame).applyMcpHttp();
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening);
  EXPECT_EQ(exchange(mcpPost(moved, token, kInitialize), moved).status, 200);

  frame->settings().mcp.httpEnabled = false;
  test::peerOf<IMcpHttpListener>(*frame).applyMcpHttp();
  EXPECT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Off);
}

// Settings applied to the running window (as the settings window and a linked window's adoption do)
// take effect on the listener at once; a change of no "mcp." key leaves it as it is.
TEST_F(McpHttpWindowTest, AppliedSettingsStopStartAndMoveTheListener) {
  makeMainWindow();
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening);
  const std::uint16_t first = port();

  Settings changed = frame->settings();
  changed.rotation.seriesHistory = frame->settings().rotation.seriesHistory + 1;
  ASSERT_GT(frame->applySettings(changed), 0u);
  EXPECT_TRUE(test::HttpTestClient(first).connected());

  changed = frame->settings();
  changed.mcp.httpEnabled = false;
  ASSERT_GT(frame->applySettings(changed), 0u);
  EXPECT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Off);
  EXPECT_FALSE(test::HttpTestClient(first).connected());

  const std::uint16_t moved = test::freeLoopbackPort();
  changed = frame->settings();
  changed.mcp.httpEnabled = true;
  changed.mcp.httpPort = moved;
  ASSERT_GT(frame->applySettings(changed), 0u);
  ASSERT_EQ(http().mcpHttpStatus().state, McpHttpStatus::Listening) << toUtf8(http().mcpHttpStatus().text);
  EXPECT_EQ(http().mcpHttpStatus().port, moved);
  EXPECT_EQ(exchange(mcpPost(moved, *http().mcpHttpToken(), kInitialize), moved).status, 200);
}

TEST_F(McpHttpWindowTest, AWindowThatIsNotTheMainOneDoesNotListen) {
  frame = std::make_unique<CMainFrame>(start);  // no coordinator: a standalone window
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  QCoreApplication::sendPostedEvents(frame.get(), frameEventType(FrameMessage::StartupContinue));
  EXPECT_EQ(http().mcpHttpStatus().state, McpHttpStatus::NotAllowed);
  EXPECT_EQ(http().mcpHttpStatus().text, u"The main Varnek window listens for AI clients.");
  test::HttpTestClient refused(port());
  EXPECT_FALSE(refused.connected());
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/mcp-http.token")));
}

// A linked window whose main window is gone becomes the main window: it listens, and its answers to AI
// clients name it the primary instance, no longer a linked one.
TEST_F(McpHttpWindowTest, AWindowThatBecameTheMainOneAnswersAsThePrimaryInstance) {
  constexpr char16_t kScope[] = u"VarnekMcpHttpPromotionTest";
  test::PrivateRuntime runtime;
  runtime.enter(folder.path("linked-run"));
  start.productName = kScope;
  std::unique_ptr<InstanceCoordinator> main = test::mainWindowCoordinator(kScope);
  test::startAsLinkedWindow(start);
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  QCoreApplication::sendPostedEvents(frame.get(), frameEventType(FrameMessage::StartupContinue));
  ASSERT_EQ(frame->windowRole(), WindowRole::Linked);
  EXPECT_EQ(http().mcpHttpStatus().state, McpHttpStatus::NotAllowed);

  main.reset();  // its lock and its socket go with it; the next report finds no main window
  test::openFileInFrame(*frame, folder.write("a.log", "one\n"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->windowRole() == WindowRole::Main &&
           http().mcpHttpStatus().state == McpHttpStatus::Listening;
  }));
  const std::string token = *http().mcpHttpToken();
  const test::RawResponse opened = exchange(mcpPost(port(), token, kInitialize));
  ASSERT_EQ(opened.status, 200) << opened.body;
  const test::RawResponse status = exchange(mcpPost(port(), token, kStatusCall, sessionOf(opened)));
  EXPECT_NE(status.body.find(R"(\"role\":\"primary\")"), std::string::npos) << status.body;
  EXPECT_EQ(status.body.find(R"(\"role\":\"linked\")"), std::string::npos) << status.body;
  frame.reset();
  runtime.leave();
}

TEST(MaskedTokenTest, ShowsThePrefixAndTheLastFourCharactersOnly) {
  EXPECT_EQ(maskedToken("vnk_abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG"),
            u"vnk_\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022DEFG");
  EXPECT_EQ(maskedToken("vnk_abc"), u"(none)");
}

}  // namespace
}  // namespace qv::app
