/*
 * Serves one accepted connection, request after request, until a step answers Close. serveOne
 * reads a head into buffer_, checks it, reads the body, takes a serving place, calls the handler
 * and sends the answer. buffer_ outlives a request, so bytes of the next one that came early are
 * kept for the next round. The deadline set while reading the head also bounds the body, and
 * framing_ has to be settled before a response is sent because the response is written from it.
 */
#include "mcp/http/HttpConnectionLoop.h"

#include <sys/socket.h>

#include <cerrno>
#include <exception>

#include "mcp/http/HttpRequestParser.h"
#include "mcp/http/SocketIo.h"

namespace qv::os {
namespace {

constexpr std::size_t kReadPiece = 16'384;
// These two limits bound closeGracefully, so a client that keeps sending cannot hold the
// connection open indefinitely.
constexpr std::uint64_t kMaxGracefulDiscardBytes = 8'388'608;
constexpr std::int64_t kGracefulCloseMs = 2'000;
constexpr std::size_t kTraceTextBytes = 64;

// The request's trace text as an event carries it: printable ASCII only, so no client byte can break
// the line it is written into.
std::string traceTextOf(const HttpRequest& request) {
  const std::string* value = request.first("x-qv-trace");
  if (value == nullptr) return {};
  std::string text = value->substr(0, kTraceTextBytes);
  for (char& c : text)
    if (c < 0x20 || c > 0x7E) c = '?';
  return text;
}

}  // namespace

HttpListener::ConnectionLoop::ConnectionLoop(HttpListener& listener, Connection& connection, int socket,
                                             std::uint64_t number, std::string peer)
    : listener_(listener),
      connection_(connection),
      socket_(socket),
      number_(number),
      peer_(std::move(peer)),
      acceptMs_(monotonicMs()) {}

void HttpListener::ConnectionLoop::notify(EventKind kind, int status, std::uint64_t bytes, int error) const {
  // trace_ belongs to a request, so events about the connection itself go out without it.
  const bool ofRequest =
      kind == EventKind::RequestRead || kind == EventKind::ResponseSent || kind == EventKind::ResponseNotSent;
  listener_.notify({number_, kind, peer_, ofRequest ? trace_ : std::string(), status, bytes, error});
}

void HttpListener::ConnectionLoop::noteReadEnd(ReadOutcome outcome, int error) {
  // The stop shuts reads down, which a read sees as the peer's end.
  if (outcome != ReadOutcome::Data && listener_.stopping_.load()) return notify(EventKind::Stopping);
  switch (outcome) {
    case ReadOutcome::Closed:
      return notify(EventKind::PeerClosed, 0, buffer_.size());
    case ReadOutcome::Failed:
      return notify(EventKind::ReceiveFailed, 0, buffer_.size(), error);
    case ReadOutcome::TimedOut:
      return notify(EventKind::ReadTimedOut, 0, buffer_.size());
    case ReadOutcome::Stopping:
      return notify(EventKind::Stopping);
    case ReadOutcome::Data:
      return;
  }
}

bool HttpListener::ConnectionLoop::sendResponse(const HttpResponse& response) {
  // framing_ is read here, so callers set `keep` beforehand.
  const std::string bytes = writeHttpResponse(response, framing_);
  if (!sendAllBytes(socket_, bytes)) {
    notify(EventKind::ResponseNotSent, response.status, 0, errno);
    return false;
  }
  notify(EventKind::ResponseSent, response.status, bytes.size());
  return true;
}

void HttpListener::ConnectionLoop::run() {
  for (;;) {
    if (listener_.stopping_.load()) return notify(EventKind::Stopping);
    if (serveOne() == Step::Close) return;
  }
}

HttpListener::ConnectionLoop::Step HttpListener::ConnectionLoop::readHead(std::size_t& headEnd) {
  const auto& options = listener_.options_;
  // Bytes left over from the previous read already belong to this request, so its time starts now
  // instead of the idle time.
  requestStarted_ = !buffer_.empty();
  if (requestStarted_) requestStartMs_ = monotonicMs();
  // A new connection brings its whole first head within the head time of its accept; only a client
  // already served may keep its connection waiting (the idle time) for its next request.
  const auto headDeadline = [&] {
    if (!requestStarted_)
      return firstRequest_ ? acceptMs_ + options.headTimeoutMs : monotonicMs() + options.idleTimeoutMs;
    // With a head time of 5 s and a longer request time, a first byte 3 s after the accept leaves
    // a first head due at 5 s, not 8 s; on a later request the 8 s would stand.
    const std::int64_t limit = requestStartMs_ + std::min(options.headTimeoutMs, options.requestTimeoutMs);
    return firstRequest_ ? std::min(limit, acceptMs_ + options.headTimeoutMs) : limit;
  };
  deadlineMs_ = headDeadline();
  for (;;) {
    headEnd = buffer_.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      deadlineMs_ = requestStartMs_ + options.requestTimeoutMs;  // for the body
      return Step::Next;
    }
    if (buffer_.size() > options.maxHeadBytes) return refuse(431, "The request head is too large");
    const ReadOutcome outcome =
        readWithDeadline(socket_, buffer_, kReadPiece, deadlineMs_, listener_.stopping_);
    // Copied at once, since later calls may overwrite errno before the event is sent.
    const int error = errno;
    if (outcome == ReadOutcome::Data) {
      if (!requestStarted_) {
        requestStarted_ = true;
        requestStartMs_ = monotonicMs();
        // The first bytes end the waiting phase, so the deadline moves from the idle time to the
        // head time.
        deadlineMs_ = headDeadline();
      }
      continue;
    }
    noteReadEnd(outcome, error);
    // A connection on which no request has begun is closed without an answer; there is nothing to
    // reply to.
    if (outcome == ReadOutcome::Closed || outcome == ReadOutcome::Stopping || !requestStarted_) {
      return Step::Close;
    }
    return refuse(408, "The request did not arrive in time");
  }
}

HttpListener::ConnectionLoop::Step HttpListener::ConnectionLoop::readBody(const HttpRequest& request) {
  // A body comes right after its head or not at all: it has a few seconds, within the request's time.
  deadlineMs_ = std::min(deadlineMs_, monotonicMs() + listener_.options_.bodyTimeoutMs);
  // Part or all of the body may have arrived with the head; then less is read here, or nothing.
  // Asking for no more than is missing leaves a following request in the socket.
  while (buffer_.size() < request.contentLength) {
    const std::size_t missing = static_cast<std::size_t>(request.contentLength) - buffer_.size();
    const ReadOutcome outcome =
        readWithDeadline(socket_, buffer_, std::min(missing, kReadPiece), deadlineMs_, listener_.stopping_);
    const int error = errno;
    if (outcome == ReadOutcome::Data) continue;
    noteReadEnd(outcome, error);
    if (outcome == ReadOutcome::Closed || outcome == ReadOutcome::Stopping) return Step::Close;
    return refuse(408, "The request body did not arrive in time");
  }
  return Step::Next;
}

HttpListener::ConnectionLoop::Step HttpListener::ConnectionLoop::serveOne() {
  trace_.clear();
  const auto& options = listener_.options_;
  std::size_t headEnd = 0;
  if (readHead(headEnd) == Step::Close) return Step::Close;
  // readHead looks for the blank line before it looks at the size, so a head that is complete but
  // too long is caught here.
  if (headEnd > options.maxHeadBytes) return refuse(431, "The request head is too large");
  HttpRequest request = parseHttpRequestHead(std::string_view(buffer_).substr(0, headEnd));
  // The 4 is the "\r\n\r\n" that ends the head; from here on buffer_ starts with the body.
  buffer_.erase(0, headEnd + 4);
  trace_ = listener_.options_.observer ? traceTextOf(request) : std::string();
  if (!request.method.empty()) {
    framing_.chunked = request.http11;
  }
  if (request.errorStatus != 0) return refuse(request.errorStatus, request.errorMessage.c_str());
  if (request.contentLength > options.maxBodyBytes) return refuse(413, "The request body is too large");
  request.peer = peer_;
  // Comes before the 100 Continue and the body, so a refused client is not asked to send its body.
  if (checkHead(request) == Step::Close) return Step::Close;
  // The interim answer is skipped when the whole body is already in the buffer.
  if (request.expectContinue && request.contentLength > buffer_.size()) {
    sendAllBytes(socket_, "HTTP/1.1 100 Continue\r\n\r\n");
  }
  // The body is read before a serving place is taken: a client that sends a head and holds its body
  // back waits like any idle connection and keeps no other client out.
  if (readBody(request) == Step::Close) return Step::Close;
  if (takeServingPlace() == Step::Close) return Step::Close;
  // The place is left on every way out, answered or not.
  struct PlaceHeld {
    HttpListener& listener;
    Connection& connection;
    ~PlaceHeld() { listener.leavePlace(connection); }
  } held{listener_, connection_};
  request.body = buffer_.substr(0, static_cast<std::size_t>(request.contentLength));
  buffer_.erase(0, static_cast<std::size_t>(request.contentLength));
  notify(EventKind::RequestRead, 0, headEnd + 4 + request.contentLength);
  const HttpResponse response = callHandler(request);
  // The stop flag is read after the handler has run, so a stop during a long call still ends the
  // connection with this response.
  framing_.keep = request.keepAlive && !response.close && !listener_.stopping_.load();
  if (!sendResponse(response)) return Step::Close;
  firstRequest_ = false;
  if (framing_.keep) return Step::Next;
  // The place is still held during this wait, because `held` is destroyed when the function
  // returns.
  closeGracefully();
  return Step::Close;
}

HttpListener::ConnectionLoop::Step HttpListener::ConnectionLoop::checkHead(const HttpRequest& request) {
  const auto& options = listener_.options_;
  if (!options.headCheck) return Step::Next;
  std::optional<HttpResponse> refusal;
  try {
    refusal = options.headCheck(request);
  } catch (const std::exception&) {
    // An exception from the check counts as a refusal, so the request does not reach the handler.
    refusal = plainHttpResponse(500, "Internal error");
  }
  if (!refusal) return Step::Next;
  framing_.keep = false;
  if (sendResponse(*refusal)) closeGracefully();
  return Step::Close;
}

HttpListener::ConnectionLoop::Step HttpListener::ConnectionLoop::takeServingPlace() {
  switch (listener_.takePlace(connection_)) {
    case Place::Taken:
      return Step::Next;
    case Place::Gone:
      // Gone closes without a response, whereas Busy is counted and answered below.
      return Step::Close;
    case Place::Busy:
      break;
  }
  listener_.refused_.fetch_add(1);
  framing_.keep = false;
  if (sendResponse(tooManyConnections())) closeGracefully();
  return Step::Close;
}

HttpResponse HttpListener::ConnectionLoop::callHandler(const HttpRequest& request) {
  try {
    return listener_.handler_(request);
  } catch (const std::exception&) {
    // This response takes the same way out as a normal one, so the exception does not leave the
    // loop.
    return plainHttpResponse(500, "Internal error");
  }
}

HttpListener::ConnectionLoop::Step HttpListener::ConnectionLoop::refuse(int status, const char* text) {
  // The request's body may still be unread, and its bytes would be taken for the next head if the
  // connection were kept.
  framing_.keep = false;
  if (sendResponse(plainHttpResponse(status, text))) closeGracefully();
  // Cleared after sending, so that the response's event still carries the trace.
  trace_.clear();
  return Step::Close;
}

void HttpListener::ConnectionLoop::closeGracefully() {
  ::shutdown(socket_, SHUT_WR);
  // Closing a TCP socket with unread input can reset the connection and cost the client the
  // response, so input is drained first. The deadline is one fixed time for all reads together,
  // not a fresh allowance for each.
  const std::int64_t deadline = monotonicMs() + kGracefulCloseMs;
  std::uint64_t discarded = 0;
  std::string scratch;
  while (discarded < kMaxGracefulDiscardBytes) {
    scratch.clear();
    if (readWithDeadline(socket_, scratch, kReadPiece, deadline, listener_.stopping_) != ReadOutcome::Data)
      break;
    discarded += scratch.size();
  }
}

}  // namespace qv::os
