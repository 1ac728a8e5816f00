/*
 * Keeps the open sessions in one map behind one mutex. Opening draws a random id, derives the
 * client identity from its hash and stores the server under the id; a later lookup by that id also
 * renews the session's time stamp. Expiry needs no timer: an idle session goes when a lookup meets
 * it or when the next open sweeps the map. Sessions are shared pointers, so one dropped from the
 * map while a caller still holds it lives on until that caller lets go.
 */
#include "mcp/http/McpHttpSessions.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <span>

#include "core/ids/Sha256.h"

namespace qv::mcp {

std::string makeSessionId() {
  std::array<unsigned char, 16> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) return {};
  constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char byte : random) {
    id += kHex[byte >> 4];
    id += kHex[byte & 15];
  }
  return id;
}

std::u16string sessionClientIdentity(const std::string& id) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(id.data());
  return u"s-" + sha256Hex(std::span(bytes, id.size())).substr(0, 12);
}

McpHttpSessions::McpHttpSessions(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
}

McpHttpSessions::Opened McpHttpSessions::open(std::unique_ptr<McpMessageHandler> server) {
  Opened opened;
  std::string id = makeSessionId();
  if (id.empty()) return opened;
  // Set before the session enters the map, so no request can reach the server without its
  // identity.
  server->setClientIdentity(sessionClientIdentity(id));
  auto session = std::make_shared<Session>();
  session->server = std::move(server);
  // Read before the lock, so another thread may stamp a session later than this; the signed
  // difference is then negative and counts as not idle.
  const std::int64_t now = clock_();
  session->lastUsedNs = now;
  std::lock_guard lock(mutex_);
  // Expired sessions go first: they are gone for their clients already.
  std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second->lastUsedNs > kIdleLimitNs; });
  if (sessions_.size() >= kMaxSessions) {
    // The map is ordered by id, so among equal times the first found has the smallest id.
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
      if (it->second->lastUsedNs < oldest->second->lastUsedNs) oldest = it;
    }
    const std::int64_t idle = now - oldest->second->lastUsedNs;
    if (idle < kEvictableIdleNs) {
      opened.full = true;
      // Rounded up to whole seconds: 2 minutes idle gives 180, and 299.5 seconds idle leaves half
      // a second, which becomes 1.
      opened.retryAfterSeconds =
          std::max<std::int64_t>(1, (kEvictableIdleNs - idle + 999'999'999) / 1'000'000'000);
      return opened;
    }
    sessions_.erase(oldest);
  }
  sessions_.emplace(id, std::move(session));
  opened.id = std::move(id);
  return opened;
}

std::shared_ptr<McpHttpSessions::Session> McpHttpSessions::find(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  const std::int64_t now = clock_();
  if (now - it->second->lastUsedNs > kIdleLimitNs) {
    sessions_.erase(it);
    return nullptr;
  }
  it->second->lastUsedNs = now;
  return it->second;
}

bool McpHttpSessions::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  return sessions_.erase(id) > 0;
}

void McpHttpSessions::clear() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

// Expired sessions count until a lookup or an open removes them.
std::size_t McpHttpSessions::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

}  // namespace qv::mcp
