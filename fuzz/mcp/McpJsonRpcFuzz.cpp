// Hands arbitrary bytes to the MCP server as one JSON-RPC message, after an initialize so that every
// method is reached. The server must never throw or crash; every reply must be one JSON object of
// JSON-RPC 2.0, and a message without a reply must be a notification or a client response. The stdio
// reader's request keys must hold to their forms, and the id read without parsing must be the parser's.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/server/McpServer.h"
#include "mcp/server/RequestIdScan.h"
#include "mcp/stdio/StdioTransport.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

class EchoBackend : public qv::mcp::McpBackend {
 public:
  using McpBackend::callTool;
  void callTool(qv::mcp::ToolOutcome& outcome, const qv::mcp::ToolSpec&,
                std::string_view arguments) override {
    // The arguments the server passes on are always one compact JSON object.
    const auto parsed = qv::parseJson(qv::utf8ToUtf16(arguments), qv::JsonLimits{1u << 23, 130, 1u << 20});
    require(parsed.node && parsed.node->kind == qv::JsonKind::Object);
    outcome = qv::mcp::setToolResult(std::string(arguments));
  }
  std::string describe() override { return "{}"; }
};

void requireKeyForm(const std::string& key) {
  require(key.empty() || key.starts_with("s:") || key.starts_with("n:"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  EchoBackend backend;
  qv::mcp::McpServer server(backend, {"varnek", "Varnek", "0"});
  std::string status;
  server.setActivityCallback([&status](const qv::mcp::McpActivity& activity) { status = activity.status; });
  const bool initialized = size > 0 && (data[0] & 1) != 0;
  if (initialized)
    (void)server.handleMessage(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");

  const std::string reply = server.handleMessage(message);
  if (reply.empty()) {
    require(status == "notification" || status == "ignored-response");
  } else {
    const auto parsed = qv::parseJson(qv::utf8ToUtf16(reply), qv::JsonLimits{1u << 24, 140, 1u << 21});
    require(parsed.node && parsed.node->kind == qv::JsonKind::Object);
    require(qv::JsonNode::textOf(qv::JsonNode::find(&*parsed.node, u"jsonrpc")) == u"2.0");
    const bool result = qv::JsonNode::find(&*parsed.node, u"result") != nullptr;
    const bool error = qv::JsonNode::find(&*parsed.node, u"error") != nullptr;
    require(result != error);
  }
  requireKeyForm(qv::mcp::requestIdKeyOf(message));
  const auto whole = qv::parseJson(qv::utf8ToUtf16(message), qv::JsonLimits{1u << 23, 1u << 20, 1u << 20});
  if (whole.node && whole.node->kind == qv::JsonKind::Object) {
    const qv::JsonNode* id = qv::JsonNode::find(&*whole.node, u"id");
    const auto scanned = qv::mcp::scanRequestId(message);
    if (id && (id->kind == qv::JsonKind::String || id->kind == qv::JsonKind::Number)) {
      require(scanned && scanned->kind == id->kind && scanned->text == id->text);
    } else {
      require(!scanned);
    }
  }
  requireKeyForm(qv::mcp::cancelledRequestKey(message));
  return 0;
}
