#pragma once
// The small HTTP/1.1 server that carries MCP over Streamable HTTP: numeric addresses only (by default
// the loopback addresses of both families), a fixed cap on requests served at once, one request at a
// time per connection, strict framing, time limits on every read and send. Connections that only wait
// (for their first head or body, or kept between requests) take no serving place: past their own larger cap
// the one that has waited longest is closed, so idle or half-sent connections cannot keep clients out. It
// knows nothing of MCP: each complete request goes to one handler function, called on connection
// threads, several at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Result.h"
#include "mcp/http/HttpRequest.h"
#include "os/wait/WakeEvent.h"

namespace qv::os {

class HttpListener {
 public:
  // What happened on a connection, for an observer that traces the listener.
  enum class EventKind : std::uint8_t {
    Accepted = 0,
    Refused = 1,          // over the cap: status 503, bytes of that response, the send's error
    RequestRead = 2,      // bytes of head and body
    ResponseSent = 3,     // status, bytes written
    ResponseNotSent = 4,  // status, the send's error
    PeerClosed = 5,       // bytes buffered
    ReceiveFailed = 6,    // bytes buffered, the error
    ReadTimedOut = 7,     // bytes buffered
    Stopping = 8,
    Closed = 9,    // for a refused connection: the bytes discarded
    Evicted = 10,  // a waiting connection closed to make room for a new one
  };
  struct Event {
    std::uint64_t connection = 0;  // from 1; refused connections take numbers too
    EventKind kind = EventKind::Accepted;
    std::string peer;
    std::string trace;  // of a request's events: its first "x-qv-trace" header, at most 64 bytes
    int status = 0;
    std::uint64_t bytes = 0;
    int error = 0;  // errno
  };
  // Called on the accept thread and on connection threads, several at once.
  using Observer = std::function<void(const Event&)>;
  // Sees each request head before its body is read (the body is empty); a response it gives is sent
  // at once and the connection closed. Called on connection threads, several at once.
  using HeadCheck = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

  struct Options {
    std::vector<std::string> addresses{"127.0.0.1", "::1"};  // a text holding ":" is IPv6
    std::uint16_t port = 0;                                  // 0: the system picks one
    std::size_t maxConnections = 8;                          // requests served at the same time
    std::size_t maxOpenConnections = 64;                     // connections held open, most of them waiting
    std::size_t maxHeadBytes = 16'384;
    std::uint64_t maxBodyBytes = 4'194'304;
    int requestTimeoutMs = 10'000;  // counted from a request's first byte
    // A whole head: counted from the accept for a connection's first request, else from its first byte.
    int headTimeoutMs = 5'000;
    int idleTimeoutMs = 60'000;  // a kept connection waiting for the first byte of its next request
    int bodyTimeoutMs = 3'000;   // a whole body, counted from the end of its head
    int sendTimeoutMs = 10'000;  // each send of a response piece
    Observer observer;           // none: no events, and the trace header is not read
    HeadCheck headCheck;         // none: every well-formed head is served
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
    std::uint64_t number = 0;
    std::string peer;
  };
  class ConnectionLoop;

  Status openSockets();
  void closeListeningSockets();
  void acceptLoop();
  void acceptPending(int listening);
  void admit(int socket, std::string peer);
  // At the open-connection cap: closes the connection that has waited longest without a request in
  // progress (one that never had a request served first); false when every one is serving.
  bool evictWaiting();
  // Takes a serving place for the connection's request; Busy when all are taken.
  enum class Place : std::uint8_t { Taken, Busy, Gone };
  Place takePlace(Connection& connection);
  void leavePlace(Connection& connection);
  void refuseOverCap(int socket, std::string peer);
  // 503 with "Retry-After" 1: over the cap of open connections or of requests served.
  static HttpResponse tooManyConnections();
  void notify(Event event) const;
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
  std::size_t serving_ = 0;                               // guarded by mutex_
  std::vector<Draining> draining_;                        // the accept thread's only
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> refused_{0};
  std::atomic<std::uint64_t> connectionCount_{0};
  std::uint16_t port_ = 0;
};

// The user's text for a failed start.
std::u16string describeListenError(const Error& error, std::uint16_t port);

}  // namespace qv::os
