#pragma once
// The requests of one accepted connection, read and answered one at a time on its own thread.

#include <cstdint>
#include <string>

#include "mcp/http/HttpListener.h"
#include "mcp/http/HttpResponseWriter.h"
#include "mcp/http/SocketIo.h"

namespace qv::os {

class HttpListener::ConnectionLoop {
 public:
  ConnectionLoop(HttpListener& listener, int socket, std::uint64_t number, std::string peer)
      : listener_(listener), socket_(socket), number_(number), peer_(std::move(peer)) {}
  // Returns when the connection should be closed; the caller closes the socket.
  void run();

 private:
  enum class Step { Next, Close };
  Step serveOne();
  // Reads until the head's blank line is buffered; Close after answering or ending silently.
  Step readHead(std::size_t& headEnd);
  Step readBody(const HttpRequest& request);
  HttpResponse callHandler(const HttpRequest& request);
  // A listener refusal: a plain response that closes the connection.
  Step refuse(int status, const char* text);
  void closeGracefully();
  // A read that brought no data ends the connection; the observer hears why.
  void noteReadEnd(ReadOutcome outcome, int error);
  bool sendResponse(const HttpResponse& response);
  void notify(EventKind kind, int status = 0, std::uint64_t bytes = 0, int error = 0) const;

  HttpListener& listener_;
  int socket_;
  std::uint64_t number_;
  std::string peer_;
  std::string trace_;  // of the request being served
  std::string buffer_;
  std::int64_t deadlineMs_ = 0;
  bool requestStarted_ = false;
  HttpFraming framing_{true, false};
};

}  // namespace qv::os
