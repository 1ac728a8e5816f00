/*
 * Opens the listening sockets, accepts clients on one thread and gives each admitted client a
 * thread of its own, which runs a ConnectionLoop and then closes the socket. The accept thread
 * also drains refused clients and joins finished threads between polls. The mutex guards the
 * connection list, the serving count and each listed connection's socket and flags, so eviction,
 * stopping and closing agree on who still owns a descriptor. Options and handler are written only
 * in start, after stop has joined every thread, so those threads read them without a lock.
 */
#include "mcp/http/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

#include "core/base/Format.h"
#include "core/system/NamedThread.h"
#include "mcp/http/HttpConnectionLoop.h"
#include "mcp/http/HttpResponseWriter.h"
#include "mcp/http/SocketIo.h"

namespace qv::os {
namespace {

constexpr int kBacklog = 16;
constexpr std::size_t kMaxDraining = 16;
constexpr std::int64_t kDrainMs = 2'000;
constexpr std::uint64_t kMaxDrainDiscardBytes = 8'388'608;

// Builds the socket address of a numeric address text; false when the text does not convert.
bool socketAddress(const std::string& text, std::uint16_t port, sockaddr_storage& address,
                   socklen_t& length) {
  // Zeroing first leaves the fields not set below, such as the IPv6 scope and flow label, at 0.
  // inet_pton accepts numeric text only, so no name lookup ever happens here.
  address = {};
  if (text.find(':') != std::string::npos) {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    length = sizeof v6;
    return ::inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1;
  }
  auto& v4 = reinterpret_cast<sockaddr_in&>(address);
  v4.sin_family = AF_INET;
  v4.sin_port = htons(port);
  length = sizeof v4;
  return ::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1;
}

// Asks the system which port a socket got, needed after binding to port 0; returns 0 when the
// query fails.
std::uint16_t boundPort(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

// Changes only O_NONBLOCK and keeps the other status flags; when the flags cannot be read the
// socket stays as it was.
void setNonBlocking(int socket, bool on) {
  const int flags = ::fcntl(socket, F_GETFL);
  if (flags >= 0) ::fcntl(socket, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

}  // namespace

// Shared by the listener's list and the connection's own thread, so it outlives whichever of the
// two lets go first.
struct HttpListener::Connection {
  int socket = -1;  // guarded by the listener's mutex once listed; -1 when closed
  std::uint64_t number = 0;
  std::string peer;
  std::thread thread;
  // Atomic because the connection's thread sets it without the mutex; once true, the socket is
  // already closed and the thread may be joined.
  std::atomic<bool> done{false};
  // Guarded by the listener's mutex:
  bool serving = false;  // a request holds a serving place
  bool served = false;   // a request was answered: a client that passed the head check
  bool evicted = false;  // closed to make room; takes no place any more
  std::int64_t waitingSinceMs = 0;
};

HttpListener::~HttpListener() {
  stop();
}

Status HttpListener::start(Options options, Handler handler) {
  // Joins any earlier accept and connection threads before the fields they read are replaced.
  stop();
  options_ = std::move(options);
  handler_ = std::move(handler);
  stopping_ = false;
  connectionCount_ = 0;
  serving_ = 0;
  if (Status opened = openSockets(); !opened) {
    closeListeningSockets();
    return opened;
  }
  auto event = WakeEvent::create();
  if (!event) {
    closeListeningSockets();
    return event.error();
  }
  stopEvent_ = std::make_unique<WakeEvent>(std::move(*event));
  // Set before the thread starts and taken back if it cannot start; that path also closes the
  // sockets, so a failed start leaves no listener behind.
  running_ = true;
  try {
    acceptThread_ = sys::startNamedThread("http-accept", [this] { acceptLoop(); });
  } catch (const std::system_error&) {
    running_ = false;
    closeListeningSockets();
    stopEvent_.reset();
    return makeError(ErrorKind::Internal, "http: accept thread");
  }
  return ok();
}

// Opens one socket per address and keeps the first error that matters. A single such error fails
// the whole start even when another address opened; the caller then closes what was opened.
Status HttpListener::openSockets() {
  port_ = options_.port;
  int remembered = 0;
  for (const std::string& text : options_.addresses) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (!socketAddress(text, port_, address, length)) continue;
    const bool v6 = address.ss_family == AF_INET6;
    const int socket = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (socket < 0) {
      // A system without IPv6 can still serve IPv4, so only an IPv4 failure counts here.
      if (!v6 && remembered == 0) remembered = errno;
      continue;
    }
    // No SO_REUSEADDR: a port another socket holds must fail here, not be shared.
    const int one = 1;
    // Without this an IPv6 wildcard socket could also claim the IPv4 side of the port and collide
    // with an IPv4 socket on the same number.
    if (v6) ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket, kBacklog) != 0) {
      // Saved before close, which may overwrite errno.
      const int code = errno;
      ::close(socket);
      const bool ignorable = v6 && (code == EAFNOSUPPORT || code == EADDRNOTAVAIL);
      if (!ignorable && remembered == 0) remembered = code;
      continue;
    }
    if (port_ == 0) port_ = boundPort(socket);
    listening_.push_back(socket);
  }
  if (listening_.empty() || remembered != 0) {
    // Nothing opened and no error kept, for example when no address text converted, is reported as
    // EADDRNOTAVAIL.
    const int code = remembered != 0 ? remembered : EADDRNOTAVAIL;
    const ErrorKind kind =
        code == EACCES || code == EADDRINUSE ? ErrorKind::AccessDenied : ErrorKind::IoError;
    return makeError(kind, "http: listen", static_cast<std::uint32_t>(code));
  }
  return ok();
}

void HttpListener::closeListeningSockets() {
  for (int socket : listening_) ::close(socket);
  listening_.clear();
}

// The order matters: the accept thread is joined first, so no connection can be added afterwards
// and no poll still uses the listening sockets when they are closed.
void HttpListener::stop() {
  stopping_ = true;
  if (stopEvent_) stopEvent_->set();
  if (acceptThread_.joinable()) acceptThread_.join();
  closeListeningSockets();
  std::vector<std::shared_ptr<Connection>> connections;
  {
    std::lock_guard lock(mutex_);
    // Reads end at once; the sending side stays open so that a response already made (a call the
    // window answered as stopped) still reaches its client, within the send time limit.
    for (const auto& connection : connections_) {
      if (connection->socket >= 0) ::shutdown(connection->socket, SHUT_RD);
    }
    // The list is taken out so that the joins below run without the mutex, which each connection
    // thread needs in closeConnection to finish.
    connections.swap(connections_);
  }
  for (const auto& connection : connections) {
    if (connection->thread.joinable()) connection->thread.join();
  }
  stopEvent_.reset();
  running_ = false;
}

void HttpListener::acceptLoop() {
  while (!stopping_.load()) {
    std::vector<pollfd> waits;
    for (int socket : listening_) waits.push_back({socket, POLLIN, 0});
    waits.push_back({stopEvent_->handle(), POLLIN, 0});
    // Draining sockets are not in the poll set, so a 20 ms timeout polls them by turns; otherwise
    // waking once a second is enough to join finished threads.
    const int ready = ::poll(waits.data(), waits.size(), draining_.empty() ? 1'000 : 20);
    drainStep(false);
    reapFinished();
    if (stopping_.load() || (waits.back().revents & POLLIN) != 0) break;
    if (ready <= 0) continue;
    // The last entry is the stop event, not a listening socket, so the loop ends one short of it.
    for (std::size_t i = 0; i + 1 < waits.size(); ++i) {
      if ((waits[i].revents & POLLIN) != 0) acceptPending(waits[i].fd);
    }
  }
  drainStep(true);
}

// Takes every pending client until accept4 fails; the listening socket is non-blocking, so an
// empty queue ends the loop instead of stalling the thread.
void HttpListener::acceptPending(int listening) {
  for (;;) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int socket = ::accept4(listening, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR) continue;
      return;  // nothing pending, or the peer left before it was taken
    }
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The
    // accepted socket is left blocking, so this limit is what bounds a send to a client that does
    // not read.
    timeval sendLimit{options_.sendTimeoutMs / 1'000, (options_.sendTimeoutMs % 1'000) * 1'000};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    // Finished and evicted connections no longer count, even while their threads are still winding
    // down, so an eviction frees room at once.
    std::size_t live = 0;
    {
      std::lock_guard lock(mutex_);
      for (const auto& connection : connections_)
        if (!connection->done.load() && !connection->evicted) ++live;
    }
    if (live < options_.maxOpenConnections || evictWaiting()) {
      admit(socket, peerText(address));
    } else {
      refuseOverCap(socket, peerText(address));
    }
  }
}

void HttpListener::admit(int socket, std::string peer) {
  auto connection = std::make_shared<Connection>();
  connection->socket = socket;
  connection->number = connectionCount_.fetch_add(1) + 1;
  connection->peer = std::move(peer);
  connection->waitingSinceMs = monotonicMs();
  notify({connection->number, EventKind::Accepted, connection->peer, {}, 0, 0, 0});
  // Held across the thread start and the listing: a thread that ends quickly waits in
  // closeConnection until its connection is in the list, where reapFinished can find it.
  std::lock_guard lock(mutex_);
  try {
    connection->thread = sys::startNamedThread("http-client", [this, connection] {
      ConnectionLoop loop(*this, *connection, connection->socket, connection->number, connection->peer);
      loop.run();
      closeConnection(*connection);
    });
  } catch (const std::system_error&) {
    ::close(socket);  // no thread to serve it: the client sees the connection end
    notify({connection->number, EventKind::Closed, connection->peer, {}, 0, 0, 0});
    return;
  }
  connections_.push_back(std::move(connection));
}

// Picks by two keys, first never served, then longest waiting. A client served before and waiting
// since 100 is kept over one never served and waiting since 900; between two of the same sort, the
// smaller time goes.
bool HttpListener::evictWaiting() {
  std::shared_ptr<Connection> victim;
  {
    std::lock_guard lock(mutex_);
    for (const auto& connection : connections_) {
      if (connection->done.load() || connection->evicted || connection->serving || connection->socket < 0)
        continue;
      // A connection that never had a request served goes before a served client's kept one.
      if (!victim || (victim->served && !connection->served) ||
          (victim->served == connection->served && connection->waitingSinceMs < victim->waitingSinceMs)) {
        victim = connection;
      }
    }
    if (!victim) return false;
    // Set under the same mutex that takePlace uses, so a connection is either evicted or given a
    // serving place, never both.
    victim->evicted = true;
    // Its thread sees the end of the connection and closes the socket itself.
    ::shutdown(victim->socket, SHUT_RDWR);
  }
  notify({victim->number, EventKind::Evicted, victim->peer, {}, 0, 0, 0});
  return true;
}

// Gone is tested before Busy, so an evicted connection is not mistaken for one to be answered with
// 503.
HttpListener::Place HttpListener::takePlace(Connection& connection) {
  std::lock_guard lock(mutex_);
  if (connection.evicted) return Place::Gone;
  if (serving_ >= options_.maxConnections) return Place::Busy;
  ++serving_;
  connection.serving = true;
  return Place::Taken;
}

// Does nothing unless a place is held, so a repeated call cannot lower the count twice. Waiting
// time restarts here, which makes a client just served the last of its sort to be evicted.
void HttpListener::leavePlace(Connection& connection) {
  std::lock_guard lock(mutex_);
  if (!connection.serving) return;
  connection.serving = false;
  connection.served = true;
  connection.waitingSinceMs = monotonicMs();
  --serving_;
}

HttpResponse HttpListener::tooManyConnections() {
  HttpResponse response = plainHttpResponse(503, "Too many connections - try again in a moment");
  response.headers.emplace_back("Retry-After", "1");
  return response;
}

// Answers on the accept thread without starting a connection thread. After a complete send it
// closes only the sending side and keeps reading for a while, because closing a TCP socket with
// unread input can reset the connection and lose the response before the client reads it.
void HttpListener::refuseOverCap(int socket, std::string peer) {
  refused_.fetch_add(1);
  const std::uint64_t number = connectionCount_.fetch_add(1) + 1;
  const std::string bytes = writeHttpResponse(tooManyConnections(), HttpFraming{true, false});
  const bool sent = sendAllBytes(socket, bytes);
  notify({number, EventKind::Refused, peer, {}, 503, bytes.size(), sent ? 0 : errno});
  if (sent && draining_.size() < kMaxDraining) {
    ::shutdown(socket, SHUT_WR);
    setNonBlocking(socket, true);
    draining_.push_back({socket, monotonicMs() + kDrainMs, 0, number, std::move(peer)});
    return;
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  notify({number, EventKind::Closed, peer, {}, 0, 0, 0});
}

void HttpListener::notify(Event event) const {
  if (!options_.observer) return;
  try {
    options_.observer(event);
  } catch (const std::exception&) {
    // A failing observer must not take a connection or the accept loop down with it.
  }
}

// Reads and throws away what refused clients still send. An entry ends at the end of its data, on
// an error, at its deadline or at the byte limit, which 2048 full reads of 4096 bytes reach; with
// final set, every entry closes without further reading.
void HttpListener::drainStep(bool final) {
  const std::int64_t now = monotonicMs();
  for (auto it = draining_.begin(); it != draining_.end();) {
    bool finished = final || now >= it->deadlineMs;
    while (!finished && it->discarded < kMaxDrainDiscardBytes) {
      char scratch[4'096];
      const ssize_t got = ::recv(it->socket, scratch, sizeof scratch, 0);
      if (got > 0) {
        it->discarded += static_cast<std::uint64_t>(got);
        continue;
      }
      // No data for now, or an interrupted call: the entry stays and is tried again on the next
      // pass.
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
      finished = true;  // end of data or a receive error
    }
    if (finished || it->discarded >= kMaxDrainDiscardBytes) {
      ::close(it->socket);
      notify({it->number, EventKind::Closed, it->peer, {}, 0, it->discarded, 0});
      it = draining_.erase(it);
    } else {
      ++it;
    }
  }
}

// Moves finished connections out under the mutex and joins them after releasing it, since a thread
// may still be in its last observer call when done is already true.
void HttpListener::reapFinished() {
  std::vector<std::shared_ptr<Connection>> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->done.load()) {
        finished.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& connection : finished) {
    if (connection->thread.joinable()) connection->thread.join();
  }
}

void HttpListener::closeConnection(Connection& connection) {
  {
    std::lock_guard lock(mutex_);
    if (connection.socket >= 0) {
      ::shutdown(connection.socket, SHUT_RDWR);
      ::close(connection.socket);
      // Cleared under the mutex together with the close, so that stop and evictWaiting cannot shut
      // down a descriptor number the system has since given to another socket.
      connection.socket = -1;
    }
  }
  connection.done = true;
  notify({connection.number, EventKind::Closed, connection.peer, {}, 0, 0, 0});
}

// Expects the errno value that openSockets stores in the error's code.
std::u16string describeListenError(const Error& error, std::uint16_t port) {
  switch (error.code) {
    case EACCES:
      return qv::format(
          u"port {} cannot be used (another program holds it exclusively, or the system reserves it)", port);
    case EADDRINUSE:
      return qv::format(u"port {} is already in use by another program", port);
    case EADDRNOTAVAIL:
      return u"the address to listen on is not available on this computer";
    default:
      return qv::format(u"port {} could not be opened (system error {})", port, error.code);
  }
}

}  // namespace qv::os
