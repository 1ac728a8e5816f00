#pragma once
// The bytes of one HTTP/1.1 response, framed for the request it answers.

#include <string>
#include <string_view>

#include "mcp/http/HttpRequest.h"

namespace qv {

struct HttpFraming {
  bool chunked = true;  // HTTP/1.1 requests get chunked bodies, HTTP/1.0 ones Content-Length
  bool keep = false;    // the connection stays open after this response
};

std::string_view httpReasonPhrase(int status);

// Status line, fixed lines, the response's own headers (a name or value holding CR, LF or NUL is left
// out, so a handler cannot split the response), the Connection line and the body.
std::string writeHttpResponse(const HttpResponse& response, HttpFraming framing);

// The listener's own refusals: plain text, one trailing line feed, connection closed.
HttpResponse plainHttpResponse(int status, std::string_view text);

}  // namespace qv
