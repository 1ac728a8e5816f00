// MCP over HTTP under load: 100 clients at once, each opening its own session on its own kept
// connection (initialize, notifications/initialized, tools/list, a varnek_status call, DELETE), against
// the listener and endpoint with the window's defaults (8 connections, 16 sessions). A client refused
// with 503 waits briefly and connects again, as the answer's Retry-After invites; any other answer
// than the expected one is a failed call. Counters: failed calls (must be 0) and 503 retries.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mcp/http/HttpListener.h"
#include "mcp/http/McpHttpEndpoint.h"
#include "mcp/http/McpServerHandler.h"
#include "mcp/outcome/ToolOutcome.h"

namespace {

// Measures whole MCP sessions over loopback sockets. One thread per client runs the session
// through a small blocking HTTP client, while the listener passes its requests to the endpoint and
// a backend with a fixed answer. The listener has to start first, because its port goes both to
// the endpoint and to the clients. The client threads share only that port and the atomic
// counters, and are joined before an iteration ends.
constexpr int kClients = 100;
// The endpoint and the clients use this same constant; a difference would have the requests
// refused.
constexpr const char* kToken = "vnk_benchbenchbenchbenchbenchbenchbenchbenchben";

class StatusBackend : public qv::mcp::McpBackend {
 public:
  using McpBackend::callTool;
  // The constant answer does no tool work, so the time measured is that of HTTP, sessions and
  // threads.
  void callTool(qv::mcp::ToolOutcome& outcome, const qv::mcp::ToolSpec&, std::string_view) override {
    outcome = qv::mcp::setToolResult(R"({"state":"ready"})");
  }
  std::string describe() override { return R"({"node":"bench","instance":"1"})"; }
};

class Connection {
 public:
  explicit Connection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect is only remembered here; exchange then reports it as status 0.
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Connection() { ::close(fd_); }

  // One request and its status, session id and body; status 0 when the connection failed.
  int exchange(const std::string& method, const std::string& body, const std::string& session,
               std::string* sessionOut = nullptr) {
    std::string request =
        method + " /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
        "\r\nAuthorization: Bearer " + kToken +
        "\r\nContent-Type: application/json\r\nAccept: application/json, text/event-stream\r\n";
    if (!session.empty()) request += "Mcp-Session-Id: " + session + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The request must leave in a single send, and a partial one counts as a failed connection.
    // MSG_NOSIGNAL makes a connection closed by the peer an error here instead of a SIGPIPE that
    // would end the process.
    if (!ok_ ||
        ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      return 0;
    }
    for (;;) {
      const std::size_t headEnd = buffer_.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        // The answer is complete once the zero-length chunk that ends a chunked body has arrived.
        // With an empty body that chunk directly follows the head: four bytes of blank line and
        // five of chunk give headEnd + 9.
        const std::size_t end = buffer_.find("\r\n0\r\n\r\n", headEnd);
        const std::size_t emptyEnd = buffer_.compare(headEnd + 4, 5, "0\r\n\r\n") == 0 ? headEnd + 9 : 0;
        if (end != std::string::npos || emptyEnd != 0) {
          // "HTTP/1.1 " takes nine characters, so the three status digits start at index 9.
          const int status = std::stoi(buffer_.substr(9, 3));
          if (sessionOut != nullptr) {
            const std::size_t at = buffer_.find("Mcp-Session-Id: ");
            // The header counts only inside the head, not where a body happens to contain it. Its
            // name, colon and space are 16 characters, and the id is read as the next 32.
            if (at != std::string::npos && at < headEnd) *sessionOut = buffer_.substr(at + 16, 32);
          }
          // Only this answer is removed; bytes already received after it stay for the next
          // exchange on the connection.
          buffer_.erase(0, emptyEnd != 0 ? emptyEnd : end + 7);
          return status;
        }
      }
      char piece[16'384];
      const ssize_t got = ::recv(fd_, piece, sizeof piece, 0);
      // When the peer closes before the end of a body was seen, the status of what did arrive is
      // still reported, or 0 if nothing came.
      if (got <= 0) return buffer_.empty() ? 0 : std::stoi(buffer_.substr(9, 3));
      buffer_.append(piece, static_cast<std::size_t>(got));
    }
  }
  static std::uint16_t& port() {
    static std::uint16_t value = 0;
    return value;
  }

 private:
  int fd_;
  bool ok_ = false;
  std::string buffer_;
};

// One client's whole session; false when a call failed.
bool runSession(std::atomic<int>& retries) {
  for (;;) {
    // Made anew for each try: `continue` destroys the refused connection and its buffer.
    Connection connection(Connection::port());
    std::string session;
    const int opened = connection.exchange(
        "POST",
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
        R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})",
        "", &session);
    if (opened == 503) {
      retries.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // The && chain keeps the protocol's order and stops at the first unexpected answer. The
    // notification has no id and expects 202, where the requests expect 200.
    return opened == 200 && session.size() == 32 &&
           connection.exchange("POST", R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                               session) == 202 &&
           connection.exchange("POST", R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})", session) == 200 &&
           connection.exchange(
               "POST",
               R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"varnek_status",)"
               R"("arguments":{}}})",
               session) == 200 &&
           connection.exchange("DELETE", "", session) == 200;
  }
}

void BM_HundredConcurrentHttpSessions(benchmark::State& state) {
  StatusBackend backend;
  // The endpoint checks Host against the listener's port, which the system chooses at the start.
  std::unique_ptr<qv::mcp::McpHttpEndpoint> endpoint;
  // Declared after the endpoint and therefore destroyed before it, as its callback refers to the
  // endpoint.
  qv::os::HttpListener listener;
  if (!listener.start({},
                      [&endpoint](const qv::HttpRequest& request) { return endpoint->handle(request); })) {
    state.SkipWithError("the listener did not start");
    return;
  }
  Connection::port() = listener.port();
  endpoint = std::make_unique<qv::mcp::McpHttpEndpoint>(
      qv::mcp::mcpServerFactory(backend, {"varnek", "Varnek", "bench"}), listener.port(), true, kToken);
  std::atomic<int> failed{0};
  std::atomic<int> retries{0};
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([&] {
        if (!runSession(retries)) failed.fetch_add(1);
      });
    }
    for (auto& client : clients) client.join();
  }
  state.counters["failed_calls"] = failed.load();
  // Averaged over the iterations, whereas failed calls are a total for the run. The sessions
  // counter is a rate: 100 sessions in an iteration of 50 ms would show as 2,000 a second.
  state.counters["retries_503"] = benchmark::Counter(retries.load(), benchmark::Counter::kAvgIterations);
  state.counters["sessions"] = benchmark::Counter(kClients, benchmark::Counter::kIsIterationInvariantRate);
}
// The work is done in other threads, so the CPU time of the main thread would miss most of it.
BENCHMARK(BM_HundredConcurrentHttpSessions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
