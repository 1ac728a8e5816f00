#pragma once
// Strict parsing of a request head (request line and header lines, without the blank line that ends
// it). Only framing is judged here; paths, methods and media types are the handler's business.

#include <string_view>

#include "mcp/http/HttpRequest.h"

namespace qv {

inline constexpr std::size_t kMaxHttpHeaderLines = 64;

// Fills method, target, headers, the version flags, contentLength, keepAlive and expectContinue. The
// first fault sets errorStatus and errorMessage and ends parsing.
HttpRequest parseHttpRequestHead(std::string_view head);

}  // namespace qv
