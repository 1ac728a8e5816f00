/*
 * Sends raw JSON-RPC text to an McpServer and checks three things: the reply text, the activity
 * the server reports for a message, and the calls that reach a RecordingBackend. The fixture
 * builds a fresh server for each test, so a session opened by one initialize never carries over,
 * and a test that needs one sends kInitialize first. Many replies are compared byte for byte,
 * which makes member order, spacing and the wording of errors part of what is held fixed. One test
 * also switches on a trace session and reads its file back.
 */
#include "mcp/server/McpServer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/diagnostics/TraceProvider.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/server/RecordingBackend.h"
#include "support/files/TempFolder.h"

namespace qv::mcp {
namespace {

// Opens a session under revision 2025-06-18 for a client named probe. Tests below look for both
// values again, so changing either here breaks them.
constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","clientInfo":{"name":"probe"}}})";
// A bare member without braces around it, meant to be spliced between "params":{ and }}. It names
// the version and the capabilities because a version alone is refused with -32602.
constexpr std::string_view kStatelessMeta =
    R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}})";

class McpServerTest : public ::testing::Test {
 protected:
  McpServerTest() : server(backend, McpServerInfo{"varnek", "Varnek", "1.2.3"}) {
    // Copies each activity, so a test can still read it after handleMessage has returned.
    server.setActivityCallback([this](const McpActivity& activity) { activities.push_back(activity); });
  }

  // An empty string means the server sends nothing back.
  std::string send(std::string_view message) { return server.handleMessage(message); }
  std::string lastStatus() const { return activities.empty() ? "" : activities.back().status; }

  // Members are built in this order, so backend exists when server takes it in the initializer
  // list, and it outlives server on destruction. The callback is set in the constructor body, when
  // activities is already there to be filled.
  RecordingBackend backend;
  McpServer server;
  std::vector<McpActivity> activities;
};

struct ProtocolErrorCase {
  const char* message;
  const char* reply;
};

// The table shows which fault wins and which id the error goes under. A message with jsonrpc "1.0"
// is still answered under its id 7, while an id of true is not a usable id, so that reply goes
// under null. No session is open here, yet a request that names a version in _meta is judged by
// its _meta and not told to initialize first.
TEST_F(McpServerTest, RefusesMalformedMessagesWithTheirJsonRpcErrors) {
  const ProtocolErrorCase cases[] = {
      {"{not json", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {"[1,2]",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Batches are not supported"}})"},
      {R"("ping")", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request"}})"},
      {R"({"jsonrpc":"1.0","id":7,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"Invalid request: jsonrpc must be \"2.0\""}})"},
      {R"({"jsonrpc":"2.0","id":true,"method":"ping"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: the id must be a string or an integer"}})"},
      {R"({"jsonrpc":"2.0","id":"a","params":{}})",
       R"({"jsonrpc":"2.0","id":"a","error":{"code":-32600,"message":"Invalid request: no method"}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":5})",
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid request: the method must be a string"}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"ping","params":null})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"params must be an object"}})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"initialize","params":{}})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"initialize needs params.protocolVersion"}})"},
      // A request that names a notification's method is still a request: it gets an answer.
      {R"({"jsonrpc":"2.0","id":5,"method":"notifications/initialized"})",
       R"x({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Send initialize first (protocol 2025-11-25 and earlier), or name io.modelcontextprotocol/protocolVersion and io.modelcontextprotocol/clientCapabilities in params._meta (2026-07-28)"}})x"},
      {R"({"jsonrpc":"2.0","id":6,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-11-25"}}})",
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32022,"message":"Unsupported protocol version","data":{"supported":["2026-07-28"],"requested":"2025-11-25"}}})"},
      {R"({"jsonrpc":"2.0","id":8,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})",
       R"({"jsonrpc":"2.0","id":8,"error":{"code":-32602,"message":"_meta needs io.modelcontextprotocol/clientCapabilities"}})"},
      {R"({"jsonrpc":"2.0","id":9,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":1}}})",
       R"({"jsonrpc":"2.0","id":9,"error":{"code":-32602,"message":"_meta protocolVersion must be a string"}})"},
  };
  // All cases run on one server and none of them opens a session: after the initialize without
  // protocolVersion is refused, the next case is still told to send initialize first.
  for (const ProtocolErrorCase& c : cases) {
    EXPECT_EQ(send(c.message), c.reply) << c.message;
    // The codes in the table run from -32700 to -32022, so this one prefix fits them all.
    EXPECT_TRUE(lastStatus().starts_with("protocol-error -32")) << c.message;
  }
}

// Nested deeper than the parser goes: the reply is still a parse error, but under the request's own id.
std::string nestedRequest(std::string_view before, std::size_t depth, std::string_view after) {
  // Opens and closes the same number of brackets, so depth 3 gives [[[]]] and the nesting alone
  // adds no imbalance. Depth 0 simply joins the two texts.
  return std::string(before) + std::string(depth, '[') + std::string(depth, ']') + std::string(after);
}

TEST_F(McpServerTest, AMessageTooDeepToParseIsAnsweredUnderItsId) {
  struct Case {
    std::string message;
    // The id as raw JSON, the way the reply must spell it: a string id carries its own quotes and
    // escapes.
    std::string_view id;
  };
  const Case cases[] = {
      {nestedRequest(R"({"jsonrpc":"2.0","id":41,"method":"tools/call","params":{"arguments":{"a":)", 200,
                     "}}}"),
       "41"},
      // The id after the deep member, escaped in its key, and a string id with an escape of its own.
      {nestedRequest(R"({"jsonrpc":"2.0","method":"ping","params":{"p":")", 0,
                     "\"},\"deep\":" + nestedRequest("", 500, R"(,"\u0069d":"r\"1"})")),
       R"("r\"1")"},
      {nestedRequest(R"({"jsonrpc":"2.0","params":{"s":"]]]}}"},"x":)", 300, R"(,"id":-7})"), "-7"},
      // Without a readable id the reply stays under null.
      {nestedRequest(R"({"jsonrpc":"2.0","method":"ping","params":)", 300, "}"), "null"},
      {nestedRequest(R"({"jsonrpc":"2.0","id":{"n":1},"x":)", 300, "}"), "null"},
      {nestedRequest(R"(["id",)", 300, "]"), "null"},
      // Read wherever it can be: a fault elsewhere in the text leaves the id readable.
      {R"({"jsonrpc":"2.0","x":tru,"id":3})", "3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send(c.message), R"({"jsonrpc":"2.0","id":)" + std::string(c.id) +
                                   R"(,"error":{"code":-32700,"message":"Parse error"}})")
        << c.message.substr(0, 80);
  }
  // A key can be had even from a message that fails to parse: the number 41 gives n:41.
  EXPECT_EQ(requestIdKeyOf(cases[0].message), "n:41");
}

TEST_F(McpServerTest, RefusesAMessageOverTheLimitUnreadButParsesOneAtTheLimit) {
  std::string atLimit = R"({"jsonrpc":"2.0","id":1,"method":"ping","pad":")";
  // The text so far is 47 bytes and the closing quote and brace take 2, so kMaxMcpMessageBytes -
  // 49 fillers bring the message to the limit exactly.
  atLimit.append(kMaxMcpMessageBytes - atLimit.size() - 2, 'x');
  atLimit += "\"}";
  ASSERT_EQ(atLimit.size(), kMaxMcpMessageBytes);
  EXPECT_EQ(send(atLimit), R"({"jsonrpc":"2.0","id":1,"result":{}})");
  // The extra byte goes in before the closing quote and brace, so the message stays valid JSON and
  // its size is the only reason to refuse it. The reply is under null although the id is 1,
  // because the text is not read for it.
  atLimit.insert(atLimit.size() - 2, "x");
  EXPECT_EQ(send(atLimit),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"The message is too large"}})");
}

TEST_F(McpServerTest, NotificationsAndClientResponsesGetNoReply) {
  // The missing id decides this, not the method: tools/list is a request by name, but without an
  // id there is nothing to answer under.
  EXPECT_EQ(send(R"({"jsonrpc":"2.0","method":"tools/list"})"), "");
  EXPECT_EQ(lastStatus(), "notification");
  EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":7,"result":{}})"), "");
  EXPECT_EQ(lastStatus(), "ignored-response");
  // The ignored response is recorded as an activity but has no line to print.
  EXPECT_EQ(formatActivityLine(activities.back()), "");
}

TEST_F(McpServerTest, AnswersPingBeforeInitializeAndEchoesIdsAsWritten) {
  // A number id keeps its spelling: 1e3 comes back as 1e3, not as 1000.
  EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":1e3,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":1e3,"result":{}})");
  EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":"caf\u00e9","method":"ping"})"),
            "{\"jsonrpc\":\"2.0\",\"id\":\"caf\xC3\xA9\",\"result\":{}}");
}

TEST_F(McpServerTest, InitializeNegotiatesARevisionAndStoresTheClientName) {
  const std::string reply = send(kInitialize);
  // Compared only up to the first words of the instructions, so the rest of that text can change
  // freely.
  EXPECT_TRUE(reply.starts_with(
      R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"varnek","title":"Varnek","version":"1.2.3"},"instructions":"Varnek is)"))
      << reply;
  EXPECT_EQ(server.clientName(), u"probe");
  EXPECT_EQ(formatActivityLine(activities.back()).substr(0, 10), "initialize");
  EXPECT_TRUE(formatActivityLine(activities.back()).ends_with("ok - protocol 2025-06-18"));

  // A second initialize on the same server replaces the first one's revision. An unknown revision
  // is no error: the server offers 2025-11-25 instead, and the activity detail notes that the
  // requested one is not supported.
  send(R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"protocolVersion":"2099-01-01"}})");
  EXPECT_EQ(server.protocolVersion(), "2025-11-25");
  EXPECT_EQ(activities.back().detail, "protocol 2025-11-25 (the requested version is not supported)");
}

TEST_F(McpServerTest, StatelessRequestsCarryTheResultTypeAndServerInfo) {
  const std::string list = send(std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{)") +
                                std::string(kStatelessMeta) + "}}");
  EXPECT_TRUE(list.starts_with(R"({"jsonrpc":"2.0","id":1,"result":{"resultType":"complete","tools":[)"))
      << list.substr(0, 80);
  EXPECT_TRUE(list.ends_with(
      R"("_meta":{"io.modelcontextprotocol/serverInfo":{"name":"varnek","title":"Varnek","version":"1.2.3"}}}})"));
  // A stateless request brings its version with it and leaves the server without a negotiated one.
  EXPECT_TRUE(server.protocolVersion().empty());

  const std::string discover =
      send(std::string(R"({"jsonrpc":"2.0","id":2,"method":"server/discover","params":{)") +
           std::string(kStatelessMeta) + "}}");
  EXPECT_NE(discover.find(R"("supportedVersions":["2026-07-28"],"capabilities":{"tools":{}},"instructions")"),
            std::string::npos);

  // From here on a session is open, which shows that the two styles can share one server. It does
  // not help server/discover, which still needs its own _meta.
  send(kInitialize);
  EXPECT_EQ(
      send(R"({"jsonrpc":"2.0","id":3,"method":"server/discover"})"),
      R"x({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"server/discover needs params._meta (2026-07-28)"}})x");
  // A _meta that is not an object counts as absent.
  const std::string handshake =
      send(R"({"jsonrpc":"2.0","id":4,"method":"tools/list","params":{"_meta":5}})");
  EXPECT_TRUE(handshake.starts_with(R"({"jsonrpc":"2.0","id":4,"result":{"tools":[)"));
  // The style follows the request at hand: earlier stateless requests bring no _meta into this
  // reply.
  EXPECT_EQ(handshake.find("_meta"), std::string::npos);
}

TEST_F(McpServerTest, ToolCallsReachTheBackendWithCompactArguments) {
  send(kInitialize);
  const std::string reply = send(
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"varnek_status","arguments":{ "b" : [1.50, true, null], "s":"\u0041\n" }}})");
  // Stops the test when no call arrived, since the next lines read calls[0].
  ASSERT_EQ(backend.calls.size(), 1u);
  EXPECT_EQ(backend.calls[0].tool, "varnek_status");
  EXPECT_EQ(backend.calls[0].arguments, R"({"b":[1.50,true,null],"s":"A\n"})");
  EXPECT_EQ(backend.calls[0].clientName, u"probe");
  // The backend's {"a":1} appears twice, once as escaped text in content and once as an object in
  // structuredContent.
  EXPECT_EQ(
      reply,
      R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"{\"a\":1}"}],"structuredContent":{"a":1},"isError":false}})");
  // "tools/call " is 11 characters and "varnek_status" is 13, hence 24.
  EXPECT_EQ(formatActivityLine(activities.back()).substr(0, 24), "tools/call varnek_status");

  // Left-out arguments reach the backend as an empty object, not as empty text.
  send(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"varnek_status"}})");
  EXPECT_EQ(backend.calls.back().arguments, "{}");

  backend.answer = makeToolError("busy", u"later");
  send(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"varnek_status"}})");
  // The code of a tool error becomes the status as it stands, without the protocol-error prefix
  // that refused messages get.
  EXPECT_EQ(lastStatus(), "busy");
}

TEST_F(McpServerTest, AskedForATraceEachMessageIsOneMcpCallEvent) {
  test::TempFolder folder;
  // The session is started by a free function and not through the server, so it has to be ended
  // explicitly below.
  ASSERT_TRUE(enableTraceSession(folder.wide("trace.jsonl"), 5));
  send(kInitialize);
  const std::string call =
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"varnek_status"}})";
  const std::string reply = send(call);
  backend.answer = makeToolError("busy", u"later");
  send(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"varnek_status"}})");
  // Ended before the file is read, and before a ping that must leave no line behind.
  disableTraceSession();
  send(R"({"jsonrpc":"2.0","id":4,"method":"ping"})");  // no session: nothing written

  std::vector<std::string> lines;
  std::istringstream in(folder.read("trace.jsonl"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line for initialize and one for each of the two tool calls.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(R"("event":"McpCall","channel":11,"level":5)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(R"("Tool":"initialize")"), std::string::npos) << lines[0];
  // The sizes are those of the whole message and the whole reply, not of the arguments or the
  // result alone.
  EXPECT_NE(lines[1].find(R"("Tool":"varnek_status","RequestBytes":)" + std::to_string(call.size()) +
                          R"(,"ResponseBytes":)" + std::to_string(reply.size())),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find(R"("Ok":true)"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(R"("Ok":false)"), std::string::npos) << lines[2];
}

TEST_F(McpServerTest, RefusesBadToolCallsAndUnknownMethodsAfterInitialize) {
  // Without a session these requests would not get as far as the checks on tool and method names.
  // The id 8 case shows the difference: before initialize the same message is refused with -32602,
  // here with -32601. Note also that arguments given as null are refused, while left-out arguments
  // are accepted.
  send(kInitialize);
  const ProtocolErrorCase cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"varnek_status","arguments":[]}})",
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"params.arguments must be an object"}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"varnek_status","arguments":null}})",
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"params.arguments must be an object"}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"VARNEK_STATUS"}})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Unknown tool: VARNEK_STATUS"}})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{}})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"tools/call needs params.name"}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"resources/list"})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"Method not found: resources/list"}})"},
      {R"({"jsonrpc":"2.0","id":8,"method":"notifications/initialized"})",
       R"({"jsonrpc":"2.0","id":8,"error":{"code":-32601,"message":"Method not found: notifications/initialized"}})"},
      // The first of a repeated member is the one used.
      {R"({"jsonrpc":"2.0","id":6,"id":7,"method":"nope","method":"ping"})",
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32601,"message":"Method not found: nope"}})"},
  };
  for (const ProtocolErrorCase& c : cases) EXPECT_EQ(send(c.message), c.reply) << c.message;
  // A refused call must be stopped in the server, before the backend sees it.
  EXPECT_TRUE(backend.calls.empty());
}

// The prefixes s: and n: keep a string id and a number id with the same characters apart: "1"
// gives s:1 and 1 gives n:1. A number keeps its spelling, so 1.50 is not shortened. An empty key
// means there is no id to match by.
TEST(RequestIdKeyTest, KeysStringAndNumberIdsOnly) {
  EXPECT_EQ(requestIdKeyOf(R"({"id":"x1","method":"a"})"), "s:x1");
  EXPECT_EQ(requestIdKeyOf(R"({"id":1.50})"), "n:1.50");
  EXPECT_EQ(requestIdKeyOf(R"({"id":null})"), "");
  EXPECT_EQ(requestIdKeyOf(R"([1])"), "");
  EXPECT_EQ(requestIdKeyOf("{broken"), "");
}

}  // namespace
}  // namespace qv::mcp
