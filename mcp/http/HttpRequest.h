#pragma once
// One HTTP request as the listener hands it to its handler, and the handler's response.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;   // upper-case letters only
  std::string target;   // as sent: path and optional query, starting with "/"
  HttpHeaders headers;  // arrival order; names lower-cased, values trimmed; duplicates kept
  std::string body;     // exactly `contentLength` bytes
  std::string peer;     // "{}:{}" for IPv4, "[{}]:{}" for IPv6
  std::uint64_t contentLength = 0;
  bool http11 = false;
  bool keepAlive = false;
  bool expectContinue = false;
  int errorStatus = 0;  // the status with which parsing refused the request, or 0
  std::string errorMessage;

  // Every value of the header `name` (lower case), in arrival order.
  std::vector<std::string_view> values(std::string_view name) const;
  // The first value of `name`, or null.
  const std::string* first(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;      // written in order after the fixed lines
  std::string contentType;  // empty writes no Content-Type line
  std::string body;
  bool close = false;
};

}  // namespace qv
