#pragma once
// The small HTTP/1.1 server that carries MCP over Streamable HTTP: numeric addresses only (by default
// the loopback addresses of both families), a fixed cap on connections, one request at a time per
// connection, strict framing, time limits on every read and send. It knows nothing of MCP: each complete
// request goes to one handler function, called on connection threads, several at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Result.h"
#include "mcp/http/HttpRequest.h"
#include "os/wait/WakeEvent.h"

namespace qv::os {

class HttpListener {
 public:
  struct Options {
    std::vector<std::string> addresses{"127.0.0.1", "::1"};  // a text holding ":" is IPv6
    std::uint16_t port = 0;                                  // 0: the system picks one
    std::size_t maxConnections = 8;
    std::size_t maxHeadBytes = 16'384;
    std::uint64_t maxBodyBytes = 4'194'304;
    int requestTimeoutMs = 10'000;  // counted from a request's first byte
    int idleTimeoutMs = 60'000;     // waiting for the first byte of the next request
    int sendTimeoutMs = 10'000;     // each send of a response piece
  };
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpListener() = default;
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Stops a running listener first. On failure nothing is left listening.
  Status start(Options options, Handler handler);
  // Ends listening and every connection and waits for all threads; safe when never started.
  void stop();

  bool running() const { return running_.load(); }
  std::uint16_t port() const { return port_; }
  std::uint64_t refusedConnections() const { return refused_.load(); }

 private:
  struct Connection;
  struct Draining {
    int socket = -1;
    std::int64_t deadlineMs = 0;
    std::uint64_t discarded = 0;
  };
  class ConnectionLoop;

  Status openSockets();
  void closeListeningSockets();
  void acceptLoop();
  void acceptPending(int listening);
  void admit(int socket, std::string peer);
  void refuseOverCap(int socket);
  void drainStep(bool final);
  void reapFinished();
  void closeConnection(Connection& connection);

  Options options_;
  Handler handler_;
  std::vector<int> listening_;
  std::unique_ptr<WakeEvent> stopEvent_;
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Connection>> connections_;  // guarded by mutex_
  std::vector<Draining> draining_;                        // the accept thread's only
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> refused_{0};
  std::uint16_t port_ = 0;
};

// The user's text for a failed start.
std::u16string describeListenError(const Error& error, std::uint16_t port);

}  // namespace qv::os
