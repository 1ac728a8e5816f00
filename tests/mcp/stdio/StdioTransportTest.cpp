/*
 * Runs runMcpStdio on its own thread over three pipes and plays the client: it writes lines to the
 * input and checks what comes out on output and errors. A test usually starts the transport,
 * writes, closes the input to end it, waits on the future and only then drains the other pipes.
 * GatedBackend holds a tool call open so that more input, or the end of it, can arrive meanwhile.
 * The last test leaves the transport aside and checks the stderr budget and the keys of
 * cancellations.
 */
#include "mcp/stdio/StdioTransport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "mcp/server/RecordingBackend.h"

namespace qv::mcp {
namespace {

constexpr std::string_view kInitializeLine =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})";

// A backend whose calls wait until the test lets them go, so input can arrive meanwhile.
class GatedBackend : public RecordingBackend {
 public:
  using RecordingBackend::callTool;
  // Serves one call per instance, because a promise can be set, and its future taken, only once.
  void callTool(ToolOutcome& outcome, const ToolSpec& tool, std::string_view arguments,
                const McpClient& client) override {
    // Signalled before the wait: the test releases the call only after it has seen this, so the
    // other order would leave both sides waiting.
    entered.set_value();
    release.get_future().wait();
    RecordingBackend::callTool(outcome, tool, arguments, client);
  }
  std::promise<void> entered;
  std::promise<void> release;
};

// Owns both ends of a pipe. A value of -1 marks an end as closed, so a test can close one early
// and the destructor will not close it again.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  void put(std::string_view text) const {
    while (!text.empty()) {
      // A write may take only part of the text, so the loop goes on with the rest. It blocks while
      // the pipe is full, so a long text needs a reader already running.
      const ssize_t n = ::write(write, text.data(), text.size());
      ASSERT_GT(n, 0);
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Whether everything written has been read from the pipe, within a generous time.
  bool waitTakenByReader() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      int waiting = 0;
      // FIONREAD gives the number of bytes still in the pipe. Zero means the reader has taken
      // them, not that it has acted on them.
      if (::ioctl(read, FIONREAD, &waiting) != 0) return false;
      if (waiting == 0) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string drain() const {
    std::string all;
    char buffer[65536];
    // Reads until end of file, which comes only once the write end is closed; before that, it
    // would block on an empty pipe.
    for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;)
      all.append(buffer, static_cast<std::size_t>(n));
    return all;
  }
};

class StdioTransportTest : public ::testing::Test {
 protected:
  // Runs the transport on its own thread; the test writes input and reads what comes out.
  std::future<int> start(McpBackend& backend) {
    server = std::make_unique<McpServer>(backend, McpServerInfo{"varnek", "Varnek", "0"});
    // With std::launch::async the future's destructor waits for the thread. Tests declare the
    // backend before the future, so the thread has ended before the backend and the fixture's
    // pipes go.
    return std::async(std::launch::async, [this] {
      const int code = runMcpStdio(*server, StdioHandles{input.read, output.write, errors.write});
      // Closing the write ends here gives drain() its end of file. It happens before the future is
      // ready, so a test that has called get() can drain at once.
      output.closeWrite();
      errors.closeWrite();
      return code;
    });
  }

  Pipe input, output, errors;
  std::unique_ptr<McpServer> server;
};

TEST_F(StdioTransportTest, EndsCleanlyWhenInputClosesAtOnce) {
  RecordingBackend backend;
  auto done = start(backend);
  input.closeWrite();
  EXPECT_EQ(done.get(), 0);
  EXPECT_EQ(output.drain(), "");
  EXPECT_EQ(errors.drain(), "varnek mcp: ready (stdio)\nvarnek mcp: stopped\n");
}

TEST_F(StdioTransportTest, AnswersLinesInOrderAndKeepsServingAfterBadInput) {
  RecordingBackend backend;
  auto done = start(backend);
  std::string huge(kMaxMcpMessageBytes + 10, 'x');
  // Seven complete, non-empty lines go in and six replies come out, since the notification gets
  // none. The \r before the first line break, the empty line and the unterminated tail add no
  // reply either. The transport must already be running, because put() blocks once the pipe is
  // full.
  input.put(std::string(kInitializeLine) + "\r\n\n{bad json\n[1,2]\n" + huge + "\n" +
            R"({"jsonrpc":"2.0","id":2,"method":"nope"})"
            "\n"
            R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
            "\n" +
            R"({"jsonrpc":"2.0","id":3,"method":"ping"})"
            "\nunterminated");
  input.closeWrite();
  EXPECT_EQ(done.get(), 0);
  const std::string out = output.drain();
  std::vector<std::string> lines;
  // Collects only text that ends in a line break, so a reply without one would be missing from the
  // count.
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(out.substr(at, end - at));
  ASSERT_EQ(lines.size(), 6u) << out.substr(0, 2000);
  EXPECT_TRUE(lines[0].starts_with(R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-11-25")"));
  EXPECT_EQ(lines[1], R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
  EXPECT_EQ(lines[2],
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Batches are not supported"}})");
  EXPECT_EQ(lines[3],
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"The message is too large"}})");
  EXPECT_EQ(lines[4],
            R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: nope"}})");
  EXPECT_EQ(lines[5], R"({"jsonrpc":"2.0","id":3,"result":{}})");
  const std::string diagnostics = errors.drain();
  EXPECT_NE(diagnostics.find("varnek mcp: initialize "), std::string::npos);
  EXPECT_NE(diagnostics.find("bytes protocol-error -32700"), std::string::npos);
}

TEST_F(StdioTransportTest, ACancellationSuppressesTheReplyOfItsRequest) {
  GatedBackend backend;
  auto done = start(backend);
  input.put(std::string(kInitializeLine) + "\n" +
            R"({"jsonrpc":"2.0","id":"c1","method":"tools/call","params":{"name":"varnek_status"}})"
            "\n");
  // Makes sure the call has reached the backend, so the cancellation meets a call in progress and
  // not one still waiting in line.
  backend.entered.get_future().wait();
  // The reader queues the cancellation while the call is still being answered: it has handed on every
  // line of a read before it reads again, so once the ping written after the cancellation is taken from
  // the pipe, the cancellation is queued.
  input.put(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"c1"}})"
            "\n");
  EXPECT_TRUE(input.waitTakenByReader());  // the call is released either way
  input.put(R"({"jsonrpc":"2.0","id":9,"method":"ping"})"
            "\n");
  EXPECT_TRUE(input.waitTakenByReader());
  backend.release.set_value();
  input.closeWrite();
  EXPECT_EQ(done.get(), 0);
  const std::string out = output.drain();
  EXPECT_EQ(out.find("\"c1\""), std::string::npos) << out;
  EXPECT_NE(out.find(R"({"jsonrpc":"2.0","id":9,"result":{}})"), std::string::npos);
  // The call itself ran to its end; the cancellation only held back its reply.
  EXPECT_EQ(backend.calls.size(), 1u);
}

TEST_F(StdioTransportTest, InputClosedMidCallStillAnswersTheCallThenEnds) {
  GatedBackend backend;
  auto done = start(backend);
  input.put(std::string(kInitializeLine) + "\n" +
            R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"varnek_status"}})"
            "\n");
  backend.entered.get_future().wait();
  // Closed while the call is still held, so the transport meets the end of input with a reply
  // outstanding and must write it before it returns.
  input.closeWrite();
  backend.release.set_value();
  EXPECT_EQ(done.get(), 0);
  EXPECT_NE(output.drain().find(R"({"jsonrpc":"2.0","id":5,"result":{"content")"), std::string::npos);
}

TEST_F(StdioTransportTest, StopsWhenOutputIsClosedAndWithoutHandlesAtOnce) {
  RecordingBackend backend;
  McpServer bare(backend, {});
  // A missing input or output handle gives code 5 at once, without touching the other handles'
  // streams.
  EXPECT_EQ(runMcpStdio(bare, StdioHandles{-1, 1, 2}), 5);
  EXPECT_EQ(runMcpStdio(bare, StdioHandles{0, -1, 2}), 5);

  auto done = start(backend);
  // Closed before the ping goes in, so the write of its reply is bound to fail.
  output.closeRead();
  input.put(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
            "\n");
  // The failed write ends the transport although input stays open.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(done.get(), 0);
}

TEST(StdioDiagnosticsTest, WritesUnderTheBudgetThenOneNotice) {
  Pipe sink;
  StderrWriter writer{sink.write};
  // The line is 39 characters, so 200 of them offer at least 7,800 bytes, enough to pass the
  // budget and bring out the notice.
  for (int i = 0; i < 200; ++i) writeStderr(writer, "some diagnostic line of moderate length");
  sink.closeWrite();
  const std::string all = sink.drain();
  EXPECT_TRUE(all.ends_with("varnek mcp: further diagnostics are not written (stderr budget reached)\n"));
  // The notice is written on top of the budget; with its line break it is 72 bytes, so 80 leaves
  // room for it.
  EXPECT_LE(all.size(), kStderrBudgetBytes + 80);
  // The key has the same form as the one requestIdKeyOf gives, so the two can be compared. The
  // method must really be the cancellation: its name in some other member does not count.
  EXPECT_EQ(cancelledRequestKey(R"({"method":"notifications/cancelled","params":{"requestId":7}})"), "n:7");
  EXPECT_EQ(
      cancelledRequestKey(R"({"method":"ping","params":{"requestId":7},"x":"notifications/cancelled"})"), "");
}

}  // namespace
}  // namespace qv::mcp
