#pragma once
// The requests of one accepted connection, read and answered one at a time on its own thread.

#include <algorithm>
#include <cstdint>
#include <string>

#include "mcp/http/HttpListener.h"
#include "mcp/http/HttpResponseWriter.h"
#include "mcp/http/SocketIo.h"

namespace qv::os {

class HttpListener::ConnectionLoop {
 public:
  ConnectionLoop(HttpListener& listener, Connection& connection, int socket, std::uint64_t number,
                 std::string peer);
  // Returns when the connection should be closed; the caller closes the socket.
  void run();

 private:
  enum class Step { Next, Close };
  Step serveOne();
  // Reads until the head's blank line is buffered; Close after answering or ending silently.
  Step readHead(std::size_t& headEnd);
  Step readBody(const HttpRequest& request);
  // Close after answering when the head check refuses the request.
  Step checkHead(const HttpRequest& request);
  // A serving place for the request read; Close after answering 503 when all are taken.
  Step takeServingPlace();
  HttpResponse callHandler(const HttpRequest& request);
  // A listener refusal: a plain response that closes the connection.
  Step refuse(int status, const char* text);
  void closeGracefully();
  // A read that brought no data ends the connection; the observer hears why.
  void noteReadEnd(ReadOutcome outcome, int error);
  bool sendResponse(const HttpResponse& response);
  void notify(EventKind kind, int status = 0, std::uint64_t bytes = 0, int error = 0) const;

  HttpListener& listener_;
  Connection& connection_;
  int socket_;
  std::uint64_t number_;
  std::string peer_;
  std::string trace_;  // of the request being served
  std::string buffer_;
  std::int64_t deadlineMs_ = 0;  // of the request being read: its head first, then its body
  bool requestStarted_ = false;
  bool firstRequest_ = true;
  std::int64_t acceptMs_ = 0;
  std::int64_t requestStartMs_ = 0;
  HttpFraming framing_{true, false};
};

}  // namespace qv::os
