/*
 * Answers MCP requests over HTTP and reports each outcome to the activity callback. checkHead runs
 * the head checks before the body is read; handle repeats them and then routes through answer:
 * DELETE goes to endSession, POST through answerPost to dispatchMessage. There the message takes
 * one of three ways: a stateless request gets a server of its own, "initialize" opens a session,
 * and anything else needs an existing session. Connection threads run this concurrently, so mutex_
 * guards the token and the callback, while each session's own mutex puts its messages in sequence.
 */
#include "mcp/http/McpHttpEndpoint.h"

#include <exception>
#include <optional>

#include <fmt/format.h>

#include "core/json/JsonLines.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/http/AsciiCase.h"
#include "mcp/http/BearerToken.h"
#include "mcp/http/LoopbackNames.h"
#include "mcp/http/McpNameHeader.h"
#include "mcp/json/JsonOut.h"
#include "mcp/server/JsonRpcError.h"
#include "mcp/server/RequestIdScan.h"

namespace qv::mcp {
namespace {

constexpr std::size_t kMaxMessageBytes = 4'194'304;
constexpr JsonLimits kMessageLimits{4'194'304, 128, 200'000};
constexpr JsonLimits kReplyLimits{1'048'576, 128, 100'000};
// Must stay in lower case, because answerPost looks for it in lowered header values.
constexpr std::string_view kJson = "application/json";
constexpr std::string_view kSessionsFullMessage =
    "Every MCP session is in use - try again later, or end a session you no longer need";

bool isSessionRevision(std::string_view revision) {
  return revision == "2025-11-25" || revision == "2025-06-18" || revision == "2025-03-26" ||
         revision == "2024-11-05";
}

// A member of another kind counts as missing, so a message with "method": 5 is treated as having
// no method.
std::optional<std::string> stringMember(const JsonNode* node, std::u16string_view name) {
  const JsonNode* member = JsonNode::find(node, name);
  if (member == nullptr || member->kind != JsonKind::String) return std::nullopt;
  return utf16ToUtf8(member->text);
}

// The integer "code" of a reply's "error" member; none for a success or a reply that cannot be read.
std::optional<long long> replyErrorCode(const std::string& reply) {
  // A cheap test that spares most successful replies the parse. A result that merely contains the
  // text "error" in quotes passes it, and findPath then settles the matter.
  if (reply.find("\"error\"") == std::string::npos) return std::nullopt;
  const JsonParseResult parsed = parseJson(utf8ToWideLenient(reply), kReplyLimits);
  if (!parsed.node) return std::nullopt;
  const JsonNode* code = JsonNode::findPath(&*parsed.node, {u"error", u"code"});
  if (code == nullptr || code->kind != JsonKind::Number) return std::nullopt;
  const std::string text = utf16ToUtf8(code->text);
  // Fractions and exponents such as "1e3" are no integer code. With at most 18 characters the
  // value stays below the limit of long long, so stoll cannot overflow.
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos || text.size() > 18) {
    return std::nullopt;
  }
  return std::stoll(text);
}

}  // namespace

std::string jsonRpcErrorBody(int code, std::string_view message) {
  JsonOut out;
  out.beginObject().textMember("jsonrpc", "2.0").key("id").null();
  out.key("error").beginObject().intMember("code", code).textMember("message", message).endObject();
  out.endObject();
  return std::move(out.text);
}

// Wraps the response while it is being built. refusal also records the outcome word in the
// activity, so a refusing branch needs a single return; the status reaches the activity later, in
// report.
struct McpHttpEndpoint::Answer {
  HttpResponse response;

  static Answer refusal(int status, int code, std::string_view message, McpHttpActivity& activity,
                        std::string outcome) {
    Answer answer;
    answer.response.status = status;
    answer.response.contentType = kJson;
    answer.response.body = jsonRpcErrorBody(code, message);
    activity.outcome = std::move(outcome);
    return answer;
  }
  static Answer json(int status, std::string body) {
    Answer answer;
    answer.response.status = status;
    answer.response.contentType = kJson;
    answer.response.body = std::move(body);
    return answer;
  }
};

// port_ and loopbackOnly_ do not change after construction and are therefore read without the
// lock.
McpHttpEndpoint::McpHttpEndpoint(McpServerFactory makeServer, std::uint16_t port, bool loopbackOnly,
                                 std::string token, McpHttpSessions::Clock clock)
    : makeServer_(std::move(makeServer)),
      port_(port),
      loopbackOnly_(loopbackOnly),
      token_(std::move(token)),
      sessions_(std::move(clock)) {}

void McpHttpEndpoint::setActivityCallback(ActivityCallback callback) {
  std::lock_guard lock(mutex_);
  activity_ = std::move(callback);
}

void McpHttpEndpoint::setToken(std::string token) {
  // The swap and the clearing share one lock, which tokenMatches also takes, so no request is
  // compared with the new token while sessions of the old one are still being ended.
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
  sessions_.clear();
}

bool McpHttpEndpoint::tokenMatches(std::string_view authorization) {
  // Held during the comparison, because setToken may replace the string on another thread.
  std::lock_guard lock(mutex_);
  return bearerMatches(authorization, token_);
}

HttpResponse McpHttpEndpoint::handle(const HttpRequest& request) {
  McpHttpActivity activity;
  activity.peer = request.peer;
  HttpResponse response;
  // An exception from parsing or from a server becomes a 500 answer, so one bad request does not
  // end the connection thread. The activity lives outside the try and keeps the method and tool
  // found before the throw.
  try {
    response = answer(request, activity).response;
  } catch (const std::exception&) {
    activity.outcome = "internal";
    response = Answer::refusal(500, -32603, "Internal error", activity, "internal").response;
  }
  report(activity, response.status);
  return response;
}

std::optional<HttpResponse> McpHttpEndpoint::checkHead(const HttpRequest& request) {
  McpHttpActivity activity;
  activity.peer = request.peer;
  std::optional<Answer> refused = refuseHead(request, activity);
  // A head that passes is not reported here, because handle reports the request once it is
  // answered. A refused one is reported now, so the caller should send this response and not call
  // handle as well, or the request is reported twice.
  if (!refused) return std::nullopt;
  report(activity, refused->response.status);
  return std::move(refused->response);
}

void McpHttpEndpoint::report(McpHttpActivity& activity, int status) {
  activity.status = status;
  // The callback is copied under the lock and called without it, so it may itself call setToken or
  // setActivityCallback without a deadlock. Several threads can be inside it at once, and one that
  // was just replaced may still receive a last call.
  ActivityCallback callback;
  {
    std::lock_guard lock(mutex_);
    callback = activity_;
  }
  if (callback) callback(activity);
}

std::optional<McpHttpEndpoint::Answer> McpHttpEndpoint::refuseHead(const HttpRequest& request,
                                                                   McpHttpActivity& activity) {
  // The query is ignored: "/mcp?x=1" passes, while "/mcp/" gets 404. Without a "?" find returns
  // npos and substr takes the whole target.
  if (std::string_view(request.target).substr(0, request.target.find('?')) != "/mcp") {
    return Answer::refusal(404, -32601, "Not found: the MCP endpoint is /mcp", activity, "not-found");
  }
  const auto hosts = request.values("host");
  // Exactly one Host is required: none or several is a malformed request (400), a single wrong one
  // is forbidden (403). The Origin check below relies on this when it uses hosts.front().
  if (hosts.size() != 1 || !hostPasses(hosts.front(), port_, loopbackOnly_)) {
    return Answer::refusal(hosts.size() == 1 ? 403 : 400, -32600,
                           "This endpoint answers only for this computer's loopback names", activity,
                           "host-refused");
  }
  const auto origins = request.values("origin");
  // No Origin at all passes, since clients other than browsers usually send none. Two or more are
  // refused even if each would pass alone.
  if (origins.size() > 1 ||
      (origins.size() == 1 && !originPasses(origins.front(), hosts.front(), port_, loopbackOnly_))) {
    return Answer::refusal(403, -32600, "Requests from web pages are not accepted", activity,
                           "origin-refused");
  }
  const auto authorizations = request.values("authorization");
  // Two Authorization lines are refused even when one holds the right token, so there is no
  // question which one counts.
  if (authorizations.size() != 1 || !tokenMatches(authorizations.front())) {
    Answer answer = Answer::refusal(
        401, -32600,
        "Authorization: Bearer <token> is required - Varnek Settings > AI Access shows how to connect",
        activity, "unauthorized");
    // error="invalid_token" is added when credentials were sent but refused; a request without any
    // gets the bare challenge.
    answer.response.headers.emplace_back(
        "WWW-Authenticate", authorizations.empty() ? R"(Bearer realm="Varnek MCP")"
                                                   : R"(Bearer realm="Varnek MCP", error="invalid_token")");
    return answer;
  }
  return std::nullopt;
}

McpHttpEndpoint::Answer McpHttpEndpoint::answer(const HttpRequest& request, McpHttpActivity& activity) {
  // The head is checked again although checkHead may have passed it: the token can change while
  // the body is being read.
  if (std::optional<Answer> refused = refuseHead(request, activity)) return std::move(*refused);
  if (request.method == "DELETE") return endSession(request, activity);
  if (request.method != "POST") {
    Answer answer =
        Answer::refusal(405, -32600, "Only POST (and DELETE of a session) - no event stream is offered",
                        activity, "method-not-allowed");
    answer.response.headers.emplace_back("Allow", "POST, DELETE");
    return answer;
  }
  return answerPost(request, activity);
}

McpHttpEndpoint::Answer McpHttpEndpoint::endSession(const HttpRequest& request, McpHttpActivity& activity) {
  const std::string* id = request.first("mcp-session-id");
  // Without a session id there is nothing to delete, so DELETE is answered like any method that is
  // not offered, with the Allow header.
  if (id == nullptr) {
    Answer answer = Answer::refusal(405, -32600, "Method not allowed", activity, "");
    answer.response.headers.emplace_back("Allow", "POST, DELETE");
    return answer;
  }
  const bool removed = sessions_.remove(*id);
  Answer answer;
  answer.response.status = removed ? 200 : 404;
  // httpActivityLogLine looks for the exact word "session-ended" to log this 200 answer; with
  // another word the line would vanish from the log.
  activity.outcome = removed ? "session-ended" : "session-unknown";
  return answer;
}

McpHttpEndpoint::Answer McpHttpEndpoint::answerPost(const HttpRequest& request, McpHttpActivity& activity) {
  const std::string* contentType = request.first("content-type");
  // A prefix comparison, so parameters are accepted, as in "application/json; charset=utf-8".
  if (contentType == nullptr || asciiLowered(*contentType).compare(0, kJson.size(), kJson) != 0) {
    return Answer::refusal(415, -32600, "Content-Type must be application/json", activity,
                           "unsupported-media-type");
  }
  // A missing Accept header means that any type will do. Quality values are not read;
  // "text/event-stream" alone gets 406, because no stream is offered.
  if (const std::string* accept = request.first("accept")) {
    const std::string value = asciiLowered(*accept);
    if (value.find(kJson) == std::string::npos && value.find("*/*") == std::string::npos &&
        value.find("application/*") == std::string::npos) {
      return Answer::refusal(406, -32600, "This endpoint answers application/json", activity,
                             "not-acceptable");
    }
  }
  if (request.body.empty()) return Answer::refusal(400, -32600, "An empty body", activity, "bad-body");
  if (request.body.size() > kMaxMessageBytes) {
    return Answer::refusal(413, -32600, "The message is too large", activity, "bad-body");
  }
  const JsonParseResult parsed = parseJson(utf8ToWideLenient(request.body), kMessageLimits);
  if (!parsed.node) {
    Answer answer = Answer::refusal(400, -32700, "Parse error", activity, "protocol-error -32700");
    // The body made by refusal has a null id. There is no parsed tree to take the id from, so it
    // is scanned from the raw text, which lets the client match the error to its request.
    answer.response.body = jsonRpcErrorText(scannedRequestIdJson(request.body), -32700, "Parse error");
    return answer;
  }
  const JsonNode& message = *parsed.node;
  // Arrays are singled out only for the clearer message; the next check would refuse them too.
  if (message.kind == JsonKind::Array) {
    return Answer::refusal(400, -32600, "Batches are not supported", activity, "protocol-error -32600");
  }
  if (message.kind != JsonKind::Object) {
    return Answer::refusal(400, -32600, "Invalid request", activity, "protocol-error -32600");
  }
  return dispatchMessage(request, message, activity);
}

McpHttpEndpoint::Answer McpHttpEndpoint::dispatchMessage(const HttpRequest& request, const JsonNode& message,
                                                         McpHttpActivity& activity) {
  const std::optional<std::string> method = stringMember(&message, u"method");
  // Recorded before any branch below, so that refusals from here on name the method in the log.
  if (method) activity.method = *method;
  // A message without a method, such as a client's response, is no notification even if it lacks
  // an id; dispatch words its outcome differently.
  const bool notification = method && JsonNode::find(&message, u"id") == nullptr;
  const JsonNode* params = JsonNode::find(&message, u"params");
  if (method == "tools/call") activity.tool = stringMember(params, u"name").value_or("");
  const JsonNode* revision =
      JsonNode::find(JsonNode::find(params, u"_meta"), u"io.modelcontextprotocol/protocolVersion");
  // This must come before the "initialize" test: a request that names its revision in the body is
  // stateless whatever its method, and opens no session.
  if (revision != nullptr) return statelessAnswer(request, *revision, method, params, notification, activity);
  if (method == "initialize") return handshake(request, activity);
  // The header may be absent, and only an unlisted value is refused. "initialize" has already left
  // by now, so its header is not checked.
  if (const std::string* version = request.first("mcp-protocol-version");
      version && !isSessionRevision(*version)) {
    return Answer::refusal(400, -32600, "Unsupported MCP-Protocol-Version", activity, "unsupported-version");
  }
  const std::string* id = request.first("mcp-session-id");
  if (id == nullptr) {
    return Answer::refusal(
        400, -32600,
        "Mcp-Session-Id is required after initialize (protocol 2025-11-25 and earlier), or "
        "name the protocol version in params._meta (2026-07-28)",
        activity, "no-session");
  }
  // The shared pointer keeps the session alive for this message even if a DELETE or setToken drops
  // it from sessions_ meanwhile.
  const std::shared_ptr<McpHttpSessions::Session> session = sessions_.find(*id);
  if (!session) {
    return Answer::refusal(404, -32600, "Unknown or expired session - initialize again", activity,
                           "session-unknown");
  }
  // Several connections may name the same session. The lock lets its server handle one message at
  // a time, while other sessions continue in parallel.
  std::lock_guard lock(session->mutex);
  return dispatch(*session->server, request.body, notification, activity);
}

McpHttpEndpoint::Answer McpHttpEndpoint::dispatch(McpMessageHandler& server, const std::string& body,
                                                  bool notification, McpHttpActivity& activity) {
  // The server gets the original text and parses it itself; the tree parsed above serves the
  // checks and the routing.
  std::string reply = server.handleMessage(body);
  if (reply.empty()) {
    activity.outcome = notification ? "notification" : "accepted";
    Answer answer;
    answer.response.status = 202;
    return answer;
  }
  // A JSON-RPC error still travels with HTTP 200 here. statelessAnswer adjusts the status
  // afterwards, session requests keep it.
  const std::optional<long long> code = replyErrorCode(reply);
  activity.outcome = code ? fmt::format("protocol-error {}", *code) : std::string("ok");
  return Answer::json(200, std::move(reply));
}

McpHttpEndpoint::Answer McpHttpEndpoint::statelessAnswer(const HttpRequest& request, const JsonNode& revision,
                                                         const std::optional<std::string>& method,
                                                         const JsonNode* params, bool notification,
                                                         McpHttpActivity& activity) {
  const std::string* versionHeader = request.first("mcp-protocol-version");
  const std::string* methodHeader = request.first("mcp-method");
  const char* mismatch = nullptr;
  // The order of this chain matters: the later branches dereference both headers and rely on this
  // test having ruled out null.
  if (versionHeader == nullptr || methodHeader == nullptr) {
    mismatch = "MCP-Protocol-Version and Mcp-Method are required";
  } else if (revision.kind != JsonKind::String || utf16ToUtf8(revision.text) != *versionHeader) {
    // The headers repeat what the body says and must agree with it exactly. A revision that is not
    // a string in the body counts as a mismatch.
    mismatch = "MCP-Protocol-Version does not match the body";
  } else if (!method || *method != *methodHeader) {
    mismatch = "Mcp-Method does not match the body";
  } else if (*method == "tools/call") {
    const std::string* nameHeader = request.first("mcp-name");
    const std::optional<std::string> name = stringMember(params, u"name");
    const std::optional<std::string> decoded = nameHeader ? decodeMcpName(*nameHeader) : std::nullopt;
    // A tool call needs the name in both places: a missing name, a missing header or one that does
    // not decode is a mismatch too.
    if (!name || !decoded || *decoded != *name) mismatch = "Mcp-Name does not match the body";
  }
  if (mismatch != nullptr) {
    return Answer::refusal(400, -32020, std::string("Header mismatch: ") + mismatch, activity,
                           "protocol-error -32020");
  }
  // A new server for each request, destroyed on return, so nothing carries over from one stateless
  // request to the next. The factory is called without a lock and has to bear calls from several
  // threads.
  const std::unique_ptr<McpMessageHandler> server = makeServer_();
  Answer answer = dispatch(*server, request.body, notification, activity);
  // Maps some JSON-RPC codes to HTTP statuses: -32601 becomes 404 and -32600 becomes 400, while
  // -32602 stays at 200. An accepted message (202) has no body to look at. report runs later and
  // sees the changed status, so these errors reach the log.
  if (answer.response.status == 200) {
    const std::optional<long long> code = replyErrorCode(answer.response.body);
    if (code == -32700 || code == -32600 || code == -32022 || code == -32020) answer.response.status = 400;
    if (code == -32601) answer.response.status = 404;
  }
  return answer;
}

McpHttpEndpoint::Answer McpHttpEndpoint::handshake(const HttpRequest& request, McpHttpActivity& activity) {
  std::unique_ptr<McpMessageHandler> server = makeServer_();
  std::string reply = server->handleMessage(request.body);
  const std::optional<long long> code = replyErrorCode(reply);
  // A failed initialize returns before sessions_.open, so it takes up no session. The error goes
  // out with HTTP 200, and an empty reply, which JSON-RPC does not allow for a request, is
  // replaced by an error with a null id.
  if (reply.empty() || (code && *code != 0)) {
    activity.outcome = "protocol-error";
    return Answer::json(200,
                        reply.empty() ? jsonRpcErrorBody(-32600, "Invalid initialize") : std::move(reply));
  }
  // The same server that answered "initialize" moves into the session, so later messages meet the
  // state it built up. If no place is free, its reply is dropped and the client has to initialize
  // again after Retry-After.
  McpHttpSessions::Opened opened = sessions_.open(std::move(server));
  if (opened.full) {
    Answer busy = Answer::refusal(503, -32600, kSessionsFullMessage, activity, "sessions-full");
    busy.response.headers.emplace_back("Retry-After", std::to_string(opened.retryAfterSeconds));
    return busy;
  }
  const std::string id = std::move(opened.id);
  if (id.empty()) return Answer::refusal(500, -32603, "No session could be opened", activity, "internal");
  activity.outcome = "ok";
  Answer answer = Answer::json(200, std::move(reply));
  // The client learns its id from this header alone and has to send it back with each later
  // message and with DELETE.
  answer.response.headers.emplace_back("Mcp-Session-Id", id);
  return answer;
}

}  // namespace qv::mcp
