/*
 * Turns an HttpResponse into the complete bytes of an HTTP/1.1 answer, head and body in one
 * string. The HttpFraming chosen by the caller decides how the end of the body is marked and
 * whether the connection may stay open. plainHttpResponse builds a response but no bytes, so its
 * result still has to go through writeHttpResponse.
 */
#include "mcp/http/HttpResponseWriter.h"

#include <fmt/format.h>

namespace qv {
namespace {

bool unsafeInHeader(std::string_view text) {
  // The explicit length 3 keeps the NUL in the search set; without it the view would end before
  // that character.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string_view httpReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Error";
  }
}

std::string writeHttpResponse(const HttpResponse& response, HttpFraming framing) {
  std::string out = fmt::format("HTTP/1.1 {} {}\r\n", response.status, httpReasonPhrase(response.status));
  if (!response.contentType.empty()) out += fmt::format("Content-Type: {}\r\n", response.contentType);
  if (framing.chunked) {
    out += "Transfer-Encoding: chunked\r\n";
  } else {
    out += fmt::format("Content-Length: {}\r\n", response.body.size());
  }
  out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
  for (const auto& [name, value] : response.headers) {
    if (unsafeInHeader(name) || unsafeInHeader(value)) continue;
    out += fmt::format("{}: {}\r\n", name, value);
  }
  // A response with Content-Length closes the connection even when keep is set. response.close is
  // not read here, so the caller has to carry it into framing.keep.
  out += framing.keep && framing.chunked ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (framing.chunked) {
    // An empty body skips this step, because a chunk of size 0 is itself the end marker. A 26-byte
    // body gives the size line "1a", the bytes, and then the closing "0" chunk.
    if (!response.body.empty()) out += fmt::format("{:x}\r\n{}\r\n", response.body.size(), response.body);
    out += "0\r\n\r\n";
  } else {
    out += response.body;
  }
  return out;
}

HttpResponse plainHttpResponse(int status, std::string_view text) {
  HttpResponse response;
  response.status = status;
  response.contentType = "text/plain; charset=utf-8";
  response.body = std::string(text) + "\n";
  response.close = true;
  return response;
}

}  // namespace qv
