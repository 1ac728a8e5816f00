/*
 * Parses a request head into an HttpRequest: the request line, then each header line, then the
 * headers that decide body length and connection reuse. The first violation stops the work and is
 * left in errorStatus and errorMessage, so callers must test errorStatus before trusting other
 * fields, which may be partly filled.
 */
#include "mcp/http/HttpRequestParser.h"

#include <string>

#include "mcp/http/AsciiCase.h"

namespace qv {
namespace {

// Returns false so that a parsing step can record the refusal and fail in one statement.
bool refuse(HttpRequest& request, int status, const char* message) {
  request.errorStatus = status;
  request.errorMessage = message;
  return false;
}

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimmedValue(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

// Splits at the first and the last space, so extra spaces land in the target and are refused
// there: "GET /a b HTTP/1.1" gives the target "/a b".
bool parseRequestLine(std::string_view line, HttpRequest& request) {
  const std::size_t firstSpace = line.find(' ');
  const std::size_t lastSpace = line.rfind(' ');
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
    return refuse(request, 400, "Malformed request line");
  }
  const std::string_view method = line.substr(0, firstSpace);
  const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string_view version = line.substr(lastSpace + 1);
  if (method.empty()) return refuse(request, 400, "Malformed method");
  for (char c : method) {
    if (c < 'A' || c > 'Z') return refuse(request, 400, "Malformed method");
  }
  if (target.empty() || target.front() != '/' ||
      target.find_first_of(std::string_view(" \r\n\0", 4)) != std::string_view::npos) {
    return refuse(request, 400, "Malformed target");
  }
  if (version == "HTTP/1.1") {
    request.http11 = true;
  } else if (version != "HTTP/1.0") {
    return refuse(request, 505, "HTTP/1.1 only");
  }
  request.method = method;
  request.target = target;
  request.keepAlive = request.http11;
  return true;
}

// A line starting with a space or tab, the old way to continue a value, is refused. So is "Host :
// x", because the space before the colon is not a token character.
bool parseHeaderLine(std::string_view line, HttpRequest& request) {
  if (line.empty() || line.front() == ' ' || line.front() == '\t' ||
      line.find_first_of("\r\n") != std::string_view::npos) {
    return refuse(request, 400, "Malformed header line");
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return refuse(request, 400, "Malformed header name");
  const std::string_view name = line.substr(0, colon);
  for (char c : name) {
    if (!isTokenChar(c)) return refuse(request, 400, "Malformed header name");
  }
  const std::string_view value = trimmedValue(line.substr(colon + 1));
  for (char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and look like control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t') return refuse(request, 400, "Control characters in a header");
  }
  if (request.headers.size() == kMaxHttpHeaderLines) return refuse(request, 431, "Too many header lines");
  request.headers.emplace_back(asciiLowered(name), std::string(value));
  return true;
}

// Without the header, POST, PUT and PATCH are refused and other methods get length 0.
bool readContentLength(HttpRequest& request) {
  const auto lengths = request.values("content-length");
  if (lengths.empty()) {
    if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
      return refuse(request, 411, "Content-Length is required");
    }
    return true;
  }
  for (std::string_view text : lengths) {
    // Twelve digits give at most 999999999999, so the sum below cannot overflow 64 bits.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos) {
      return refuse(request, 400, "Invalid Content-Length");
    }
  }
  for (std::string_view text : lengths) {
    // Repeats must match as text, so "10" and "010" conflict although their numbers are equal.
    if (text != lengths.front()) return refuse(request, 400, "Conflicting Content-Length");
  }
  std::uint64_t length = 0;
  for (char c : lengths.front()) length = length * 10 + static_cast<std::uint64_t>(c - '0');
  request.contentLength = length;
  return true;
}

}  // namespace

// The head must come without its closing blank line; a trailing line break would yield an empty
// header line and a 400.
HttpRequest parseHttpRequestHead(std::string_view head) {
  HttpRequest request;
  std::size_t lineEnd = head.find("\r\n");
  if (!parseRequestLine(head.substr(0, lineEnd), request)) return request;
  while (lineEnd != std::string_view::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view line =
        head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
    if (!parseHeaderLine(line, request)) return request;
  }
  // Refused before Content-Length is read, so a request carrying both never gets a body length.
  if (request.first("transfer-encoding") != nullptr) {
    refuse(request, 411, "A Content-Length body is required (chunked bodies are not accepted)");
    return request;
  }
  if (!readContentLength(request)) return request;
  // Overrides the version's default: "keep-alive" turns reuse on for HTTP/1.0, and "close" wins
  // when both words appear.
  if (const std::string* connection = request.first("connection")) {
    const std::string value = asciiLowered(*connection);
    if (value.find("close") != std::string::npos) {
      request.keepAlive = false;
    } else if (value.find("keep-alive") != std::string::npos) {
      request.keepAlive = true;
    }
  }
  if (const std::string* expect = request.first("expect")) {
    request.expectContinue = asciiLowered(*expect) == "100-continue";
  }
  return request;
}

}  // namespace qv
