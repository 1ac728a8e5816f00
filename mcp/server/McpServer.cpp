/*
 * Turns one JSON-RPC message into at most one reply. handleMessage times handle, reports the
 * activity to the callback and the trace, and turns an exception into an error reply. handle
 * checks the envelope first, then settles which protocol generation applies, then validates the
 * method, and only then writes a result. An initialize leaves protocolVersion_ behind, and later
 * requests without a revision in _meta depend on it. Nothing here locks, so one server must be
 * given its messages one at a time.
 */
#include "mcp/server/McpServer.h"

#include <array>
#include <chrono>

#include "core/diagnostics/TraceProvider.h"
#include "core/json/JsonEscape.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/server/CompactJson.h"
#include "mcp/server/JsonRpcError.h"
#include "mcp/server/RequestIdScan.h"

namespace qv::mcp {

namespace {

constexpr JsonLimits kMessageLimits{kMaxMcpMessageBytes, 128, 200'000};
// Lower than kMessageLimits, so a text can fail here and still be answered by handle;
// requestIdKeyOf then falls back on scanRequestId.
constexpr JsonLimits kIdKeyLimits{1'048'576, 128, 100'000};
constexpr std::size_t kTracedNameBytes = 64;
constexpr std::string_view kStatelessRevision = "2026-07-28";
// Newest first: the front entry is the answer to a requested revision that is not in the list.
constexpr std::array<std::string_view, 4> kHandshakeRevisions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                                 "2024-11-05"};
constexpr std::string_view kSendInitializeFirst =
    "Send initialize first (protocol 2025-11-25 and earlier), or name "
    "io.modelcontextprotocol/protocolVersion "
    "and io.modelcontextprotocol/clientCapabilities in params._meta (2026-07-28)";

// A null node is of no kind, so a missing member and one of the wrong kind fail the same check.
bool isKind(const JsonNode* node, JsonKind kind) {
  return node && node->kind == kind;
}

bool isText(const JsonNode* node, std::u16string_view text) {
  return isKind(node, JsonKind::String) && node->text == text;
}

// A protocol error of this message: the reply and the activity status.
std::string refuse(McpActivity& activity, std::string_view idJson, int code, std::string_view message,
                   std::string_view data = {}) {
  activity.status = "protocol-error " + std::to_string(code);
  return jsonRpcErrorText(idJson, code, message, data);
}

void writeServerInfo(JsonOut& out, const McpServerInfo& info) {
  out.beginObject().textMember("name", info.name).textMember("title", info.title);
  out.textMember("version", info.version).endObject();
}

}  // namespace

McpServer::McpServer(McpBackend& backend, McpServerInfo info) : backend_(backend), info_(std::move(info)) {}

std::string McpServer::handleMessage(std::string_view message) noexcept {
  try {
    const auto started = std::chrono::steady_clock::now();
    McpActivity activity;
    std::string reply = handle(message, activity);
    // Taken before the callback and the trace run, so their own time is not counted.
    activity.microseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
            .count();
    activity.bytes = reply.size();
    if (activity_) activity_(activity);
    if (traceEventsEnabled()) {
      std::string_view name = activity.tool.empty() ? activity.method : activity.tool;
      if (name.size() > kTracedNameBytes) {
        // A cut at 64 bytes can fall inside a UTF-8 character, so trailing continuation bytes and
        // then their lead byte are removed. With 63 ASCII bytes followed by a two-byte character,
        // the cut leaves its lead byte at the end and the name shrinks to 63 bytes. A whole
        // multi-byte character that ends exactly at the cut is dropped too.
        name = name.substr(0, kTracedNameBytes);
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
          name.remove_suffix(1);
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.remove_suffix(1);
      }
      traceMcpCall(name, message.size(), reply.size(), static_cast<std::uint64_t>(activity.microseconds),
                   activity.status == "ok");
    }
    return reply;
  } catch (...) {
    // Building the error text allocates and may throw as well. An exception leaving this noexcept
    // method would end the process, so the last resort is an empty reply.
    try {
      return jsonRpcErrorText("null", -32603, "Internal error");
    } catch (...) {
      return {};
    }
  }
}

std::string McpServer::handle(std::string_view message, McpActivity& activity) {
  // Checked ahead of the conversion and the parse, so an oversized text costs neither. 4,194,304
  // bytes still pass; one more is refused with a null id, because the id is not looked for.
  if (message.size() > kMaxMcpMessageBytes)
    return refuse(activity, "null", -32600, "The message is too large");
  JsonParseResult parsed = parseJson(utf8ToUtf16(message), kMessageLimits);
  if (!parsed.node) return refuse(activity, scannedRequestIdJson(message), -32700, "Parse error");
  const JsonNode& root = *parsed.node;
  if (root.kind == JsonKind::Array) return refuse(activity, "null", -32600, "Batches are not supported");
  if (root.kind != JsonKind::Object) return refuse(activity, "null", -32600, "Invalid request");

  const JsonNode* id = JsonNode::find(&root, u"id");
  const JsonNode* method = JsonNode::find(&root, u"method");
  const JsonNode* version = JsonNode::find(&root, u"jsonrpc");
  // Worked out before the envelope checks so that their refusals can carry it. A missing id and
  // one of an unusable kind both become "null" here; the id pointer tells them apart further down.
  std::string idJson = requestIdJson(id);

  if (!isText(version, u"2.0"))
    return refuse(activity, idJson, -32600, "Invalid request: jsonrpc must be \"2.0\"");
  if (!method) {
    // Without a method, a result or an error marks the message as the client's own reply, which
    // must not be answered with another one.
    if (JsonNode::find(&root, u"result") || JsonNode::find(&root, u"error")) {
      activity.status = "ignored-response";
      return {};
    }
    return refuse(activity, idJson, -32600, "Invalid request: no method");
  }
  if (method->kind != JsonKind::String)
    return refuse(activity, idJson, -32600, "Invalid request: the method must be a string");
  activity.method = utf16ToUtf8(method->text);
  // Stands ahead of the params check, so a notification with malformed params gets no error reply
  // either.
  if (!id) {
    activity.status = "notification";
    return {};
  }
  // The id is present but neither a string nor a number. The string id "null" does not end up
  // here, since its JSON text keeps the quotes.
  if (idJson == "null")
    return refuse(activity, "null", -32600, "Invalid request: the id must be a string or an integer");
  const JsonNode* params = JsonNode::find(&root, u"params");
  if (params && params->kind != JsonKind::Object)
    return refuse(activity, idJson, -32602, "params must be an object");

  const std::string& name = activity.method;
  JsonOut out;
  if (name == "initialize") {
    const JsonNode* requested = JsonNode::find(params, u"protocolVersion");
    if (!isKind(requested, JsonKind::String))
      return refuse(activity, idJson, -32602, "initialize needs params.protocolVersion");
    const std::string wanted = utf16ToUtf8(requested->text);
    // An unknown revision is not refused but answered with the newest handshake revision, and the
    // client decides whether to go on: a request for "2024-01-01" gets "2025-11-25", and the
    // activity detail notes the mismatch.
    std::string_view negotiated = kHandshakeRevisions.front();
    bool supported = false;
    for (const std::string_view revision : kHandshakeRevisions) {
      if (revision == wanted) {
        negotiated = revision;
        supported = true;
      }
    }
    protocolVersion_ = negotiated;
    // The name is optional: without a usable one initialize still succeeds and clientName_ keeps
    // its earlier value. A longer name is cut to 80 UTF-16 units.
    const JsonNode* clientName = JsonNode::findPath(params, {u"clientInfo", u"name"});
    if (isKind(JsonNode::find(params, u"clientInfo"), JsonKind::Object) &&
        isKind(clientName, JsonKind::String))
      clientName_ = clientName->text.substr(0, 80);
    out.beginObject().textMember("jsonrpc", "2.0").key("id").raw(idJson).key("result").beginObject();
    out.textMember("protocolVersion", negotiated);
    out.key("capabilities").beginObject().key("tools").beginObject().boolMember("listChanged", false);
    out.endObject().endObject();
    out.key("serverInfo");
    writeServerInfo(out, info_);
    out.textMember("instructions", serverInstructions()).endObject().endObject();
    activity.status = "ok";
    activity.detail = "protocol " + std::string(negotiated);
    if (!supported) activity.detail += " (the requested version is not supported)";
    // A member of a local is not moved implicitly on return; without std::move the whole reply
    // would be copied.
    return std::move(out.text);
  }

  bool stateless = false;
  const JsonNode* meta = JsonNode::find(params, u"_meta");
  const JsonNode* metaVersion = isKind(meta, JsonKind::Object)
                                    ? JsonNode::find(meta, u"io.modelcontextprotocol/protocolVersion")
                                    : nullptr;
  // A revision named in the request decides by itself, whether or not an initialize came before,
  // and protocolVersion_ is neither read nor changed.
  if (metaVersion) {
    if (metaVersion->kind != JsonKind::String)
      return refuse(activity, idJson, -32602, "_meta protocolVersion must be a string");
    if (utf16ToUtf8(metaVersion->text) != kStatelessRevision) {
      // Gives for example {"supported":["2026-07-28"],"requested":"2027-01-01"}. The requested
      // text comes from the client, so it is escaped rather than pasted in.
      std::string data = "{\"supported\":[\"2026-07-28\"],\"requested\":";
      appendJsonString(data, std::u16string_view(metaVersion->text));
      data.push_back('}');
      return refuse(activity, idJson, -32022, "Unsupported protocol version", data);
    }
    if (!isKind(JsonNode::find(meta, u"io.modelcontextprotocol/clientCapabilities"), JsonKind::Object))
      return refuse(activity, idJson, -32602, "_meta needs io.modelcontextprotocol/clientCapabilities");
    stateless = true;
  } else if (protocolVersion_.empty() && name != "ping") {
    // With no revision in _meta the request relies on an earlier initialize; ping is let through
    // without one.
    return refuse(activity, idJson, -32602, kSendInitializeFirst);
  }

  // Everything that can refuse the request is decided before the result is begun.
  const ToolSpec* tool = nullptr;
  // Stands in for absent arguments, so the backend is handed a JSON object either way.
  std::string arguments = "{}";
  if (name == "server/discover") {
    if (!stateless)
      return refuse(activity, idJson, -32602, "server/discover needs params._meta (2026-07-28)");
  } else if (name == "tools/call") {
    const JsonNode* toolName = JsonNode::find(params, u"name");
    if (!isKind(toolName, JsonKind::String))
      return refuse(activity, idJson, -32602, "tools/call needs params.name");
    const JsonNode* given = JsonNode::find(params, u"arguments");
    if (given && given->kind != JsonKind::Object)
      return refuse(activity, idJson, -32602, "params.arguments must be an object");
    activity.tool = utf16ToUtf8(toolName->text);
    // A non-null tool is also what selects the call branch further down, where the method name is
    // not compared again.
    tool = findTool(activity.tool);
    if (!tool) return refuse(activity, idJson, -32602, "Unknown tool: " + activity.tool);
    if (given) {
      // appendCompactJson adds to the end, so the default has to go first; otherwise {"a":1} would
      // reach the backend as {}{"a":1}.
      arguments.clear();
      appendCompactJson(arguments, *given);
    }
  } else if (name != "ping" && name != "tools/list") {
    return refuse(activity, idJson, -32601, "Method not found: " + name);
  }

  // The message object and its result both stay open while the branches add members, and the two
  // endObject calls at the end close them. A ping adds nothing of its own, so after a handshake
  // its result is {}.
  out.beginObject().textMember("jsonrpc", "2.0").key("id").raw(idJson).key("result").beginObject();
  if (stateless) out.textMember("resultType", "complete");
  activity.status = "ok";
  if (name == "server/discover") {
    out.key("supportedVersions").beginArray().textValue(kStatelessRevision).endArray();
    out.key("capabilities").beginObject().key("tools").beginObject().endObject().endObject();
    out.textMember("instructions", serverInstructions());
  } else if (name == "tools/list") {
    writeToolsList(out);
  } else if (tool) {
    ToolOutcome outcome;
    // The McpClient is a temporary that lives only until this call returns, so a backend must not
    // keep a reference to it.
    backend_.callTool(outcome, *tool, arguments, McpClient{clientIdentity_, clientName_});
    writeToolResult(out, outcome);
    // A failed tool still produces a JSON-RPC result, not an error reply; just the activity status
    // changes from "ok" to the outcome's category.
    if (outcome.isError()) activity.status = outcome.category;
  }
  if (stateless) {
    out.key("_meta").beginObject().key("io.modelcontextprotocol/serverInfo");
    writeServerInfo(out, info_);
    out.endObject();
  }
  out.endObject().endObject();
  return std::move(out.text);
}

// The prefix keeps the ids "7" and 7 apart, as s:7 and n:7. Numbers are compared by their text, so
// 1 and 1.0 give different keys.
std::string requestIdKey(const JsonNode* id) {
  if (isKind(id, JsonKind::String)) return "s:" + utf16ToUtf8(id->text);
  if (isKind(id, JsonKind::Number)) return "n:" + utf16ToUtf8(id->text);
  return {};
}

std::string requestIdKeyOf(std::string_view message) {
  // One UTF-16 unit stands for at most three bytes of valid UTF-8, so a text above 3,145,728 bytes
  // cannot fit into 1,048,576 units and is turned away before the conversion.
  if (message.size() > kIdKeyLimits.maxLength * 3) return {};
  const JsonParseResult parsed = parseJson(utf8ToUtf16(message), kIdKeyLimits);
  if (!parsed.node) {
    // Too deep for the parser, yet answered under its id: a cancellation must find it too.
    const std::optional<JsonNode> id = scanRequestId(message);
    return id ? requestIdKey(&*id) : std::string();
  }
  if (parsed.node->kind != JsonKind::Object) return {};
  return requestIdKey(JsonNode::find(&*parsed.node, u"id"));
}

}  // namespace qv::mcp
