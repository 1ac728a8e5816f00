#pragma once
// The open sessions of MCP over HTTP: at most 16, each with its own server instance, found by a random
// id and forgotten after 30 minutes without use. A new session takes the place of one only when that
// one has not been used for a while, so that no client can push another out by opening sessions.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "mcp/http/McpMessageHandler.h"

namespace qv::mcp {

class McpHttpSessions {
 public:
  struct Session {
    std::unique_ptr<McpMessageHandler> server;
    std::int64_t lastUsedNs = 0;
    std::mutex mutex;  // one request of a session at a time
  };
  using Clock = std::function<std::int64_t()>;  // monotonic nanoseconds

  static constexpr std::size_t kMaxSessions = 16;
  static constexpr std::int64_t kIdleLimitNs = 30LL * 60 * 1'000'000'000;
  // A session used within this time is never dropped to make room for a new one.
  static constexpr std::int64_t kEvictableIdleNs = 5LL * 60 * 1'000'000'000;

  struct Opened {
    std::string id;                      // empty when nothing was opened
    bool full = false;                   // every session was used recently
    std::int64_t retryAfterSeconds = 0;  // when full: until the least recently used one may go
  };

  explicit McpHttpSessions(Clock clock = {});

  // Gives the server its client identity and keeps it under a new id, making room by dropping the
  // least recently used session when it has been idle for kEvictableIdleNs; `full` when none has, an
  // empty id also when no random id could be made.
  Opened open(std::unique_ptr<McpMessageHandler> server);
  // The session, its use noted; none when unknown or idle too long (then it is dropped).
  std::shared_ptr<Session> find(const std::string& id);
  bool remove(const std::string& id);
  void clear();
  std::size_t size() const;

 private:
  Clock clock_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
};

// 32 lower-case hex digits of 16 random bytes; empty when the generator fails.
std::string makeSessionId();
// "s-" and the first 12 hex digits of the SHA-256 of the id: the id itself never leaves the endpoint.
std::u16string sessionClientIdentity(const std::string& id);

}  // namespace qv::mcp
