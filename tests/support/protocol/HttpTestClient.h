/*
 * Each request is sent as given over a blocking loopback TCP socket, and received bytes gather in
 * one buffer that outlives the single calls. Reading a response alternates between trying to cut a
 * whole one off the front of that buffer and waiting for more bytes until a deadline. Bytes beyond
 * the first response stay for the next call, so pipelined answers come back in order.
 */
#pragma once
// A raw-socket client for the listener tests: exact bytes out, one response at a time back.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::test {

struct RawResponse {
  int status = 0;
  std::string head;  // status line and header lines
  std::string body;  // de-chunked
  // Stays false on a time-out or early close; the status and part of the body may be filled in
  // even then.
  bool complete = false;
};

class HttpTestClient {
 public:
  explicit HttpTestClient(std::uint16_t port, bool v6 = false) {
    fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (v6) {
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_port = htons(port);
      address.sin6_addr = in6addr_loopback;
      connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
  }
  ~HttpTestClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  HttpTestClient(const HttpTestClient&) = delete;
  HttpTestClient& operator=(const HttpTestClient&) = delete;

  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into a false result instead of a SIGPIPE that
    // would end the test process.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // Reads until one whole response is buffered (it stays consumed), the peer closes or `timeoutMs` passes.
  RawResponse readResponse(int timeoutMs = 5'000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Made anew each round, because a failed attempt may already have appended chunks to the
      // body.
      RawResponse response;
      if (takeResponse(response)) return response;
      if (!readMore(deadline)) {
        // Shows the test everything left unconsumed, body bytes included, not just a head.
        response.head = buffer_;
        return response;
      }
    }
  }

  // True when the peer closed the connection within `timeoutMs` (anything it sent first is discarded).
  bool closedWithin(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (readMore(deadline)) {
    }
    return closed_;
  }
  const std::string& buffered() const { return buffer_; }

 private:
  // False means closed, failed or out of time; only `closed_` tells these apart, and once set it
  // stays set.
  bool readMore(std::chrono::steady_clock::time_point deadline) {
    if (closed_) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
    char piece[65'536];
    const ssize_t got = ::recv(fd_, piece, sizeof piece, 0);
    if (got <= 0) {
      closed_ = true;
      return false;
    }
    buffer_.append(piece, static_cast<std::size_t>(got));
    return true;
  }

  bool takeResponse(RawResponse& response) {
    const std::size_t headEnd = buffer_.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    response.head = buffer_.substr(0, headEnd);
    // The code sits at offset 9: in "HTTP/1.1 200 OK" the three characters there are "200".
    response.status = std::stoi(response.head.substr(9, 3));
    std::size_t used = headEnd + 4;
    // An interim 100 has no body and is returned by itself, so the final response takes another
    // read.
    if (response.status == 100) {
      buffer_.erase(0, used);
      response.complete = true;
      return true;
    }
    if (response.head.find("Transfer-Encoding: chunked") != std::string::npos) {
      for (;;) {
        const std::size_t lineEnd = buffer_.find("\r\n", used);
        if (lineEnd == std::string::npos) return false;
        const std::size_t size = std::stoul(buffer_.substr(used, lineEnd - used), nullptr, 16);
        // Waits for the chunk's data and its closing CRLF. With "5\r\nhello\r\n0\r\n\r\n" at
        // offset 0, the first chunk ends at 10 and the last at 15.
        if (buffer_.size() < lineEnd + 2 + size + 2) return false;
        response.body += buffer_.substr(lineEnd + 2, size);
        used = lineEnd + 2 + size + 2;
        if (size == 0) break;
      }
    } else {
      const std::size_t at = response.head.find("Content-Length: ");
      // Without a length header the body counts as empty, not as running until the close.
      const std::size_t size = at == std::string::npos ? 0 : std::stoul(response.head.substr(at + 16));
      if (buffer_.size() < used + size) return false;
      response.body = buffer_.substr(used, size);
      used += size;
    }
    buffer_.erase(0, used);
    response.complete = true;
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string buffer_;
};

}  // namespace qv::test
