// Reads arbitrary bytes as the head of an HTTP request and checks what the listener relies on: a head
// that is accepted has an upper-case method, a target starting with "/" and free of spaces and line
// breaks, at most 64 header lines with lower-case names and values without line breaks; a refusal
// always carries its status and text. The head also goes through the endpoint's header checks.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mcp/http/HttpRequestParser.h"
#include "mcp/http/LoopbackNames.h"
#include "mcp/http/McpNameHeader.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  const qv::HttpRequest request = qv::parseHttpRequestHead(head);
  if (request.errorStatus != 0) {
    require(request.errorStatus >= 400 && !request.errorMessage.empty());
    return 0;
  }
  require(!request.method.empty() &&
          request.method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
  require(!request.target.empty() && request.target.front() == '/');
  require(request.target.find_first_of(std::string_view(" \r\n\0", 4)) == std::string::npos);
  require(request.headers.size() <= qv::kMaxHttpHeaderLines);
  for (const auto& [name, value] : request.headers) {
    require(!name.empty() && name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ:") == std::string::npos);
    require(value.find_first_of("\r\n") == std::string::npos);
    (void)qv::mcp::hostPasses(value, 47711, true);
    (void)qv::mcp::originPasses(value, name, 47711, true);
    (void)qv::mcp::decodeMcpName(value);
  }
  return 0;
}
