/*
 * Calls McpHttpEndpoint::handle with requests built in memory and checks the response together
 * with the one activity reported for it. FakeServer stands behind the endpoint and puts the client
 * identity it was given into its results, which shows whether a session or a stateless request
 * reached it. Time comes from the fixture's now_, in nanoseconds, so idle limits are tested by
 * adding to it. Most tests open a session with initialize() and pass its id on through
 * inSession().
 */
#include "mcp/http/McpHttpEndpoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "core/text/utf/Utf.h"
#include "mcp/http/McpNameHeader.h"

namespace qv::mcp {
namespace {

// The port the endpoint takes as its own; the Host and Origin values in the tests are measured
// against it.
constexpr std::uint16_t kPort = 47711;
constexpr const char* kToken = "vnk_AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr const char* kInitializeRequest = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
constexpr const char* kList = R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})";

// Answers by method, and tells in every result which client identity it was given.
class FakeServer : public McpMessageHandler {
 public:
  std::string handleMessage(std::string_view message) override {
    // An empty reply stands for "nothing to answer", as for a notification, and the endpoint turns
    // it into a 202 without a body.
    if (message.find("notifications/") != std::string_view::npos) return {};
    // The quotes are part of the search, so only a complete JSON string with this word matches.
    if (message.find("\"refuse\"") != std::string_view::npos) {
      return R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"no"}})";
    }
    if (message.find("\"unknown\"") != std::string_view::npos) {
      return R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found"}})";
    }
    // Until setClientIdentity is called the identity is empty and the result reads "client":"",
    // which is how a request without a session is recognised.
    return R"({"jsonrpc":"2.0","id":1,"result":{"client":")" + toUtf8(identity_) + "\"}}";
  }
  void setClientIdentity(std::u16string identity) override { identity_ = std::move(identity); }

 private:
  std::u16string identity_;
};

// Builds a request that passes every check, with header names in lower case. Extra headers are
// appended, so one that repeats a name gives the request two of them; setHeader replaces a value
// instead.
HttpRequest post(std::string body, HttpHeaders extra = {}) {
  HttpRequest request;
  request.method = "POST";
  request.target = "/mcp";
  request.peer = "127.0.0.1:50000";
  request.headers = {{"host", "127.0.0.1:47711"},
                     {"authorization", std::string("Bearer ") + kToken},
                     {"content-type", "application/json"}};
  for (auto& header : extra) request.headers.push_back(std::move(header));
  request.body = std::move(body);
  request.contentLength = request.body.size();
  return request;
}

// Changes the first header of that name or adds one if there is none.
void setHeader(HttpRequest& request, const std::string& name, const std::string& value) {
  for (auto& header : request.headers) {
    if (header.first == name) {
      header.second = value;
      return;
    }
  }
  request.headers.emplace_back(name, value);
}

void dropHeader(HttpRequest& request, const std::string& name) {
  std::erase_if(request.headers, [&](const auto& header) { return header.first == name; });
}

// Compares names with their case and returns an empty string for a missing header, so checks
// against "" mean that it was not sent.
std::string headerOf(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return {};
}

class McpHttpEndpointTest : public ::testing::Test {
 protected:
  // The factory makes a new FakeServer at each call, so identities are not shared between them.
  // now_ is declared before endpoint_, so the clock the endpoint reads is constructed first.
  McpHttpEndpointTest()
      : endpoint_([] { return std::make_unique<FakeServer>(); }, kPort, true, kToken,
                  [this] { return now_.load(); }) {
    endpoint_.setActivityCallback(
        [this](const McpHttpActivity& activity) { activities_.push_back(activity); });
  }
  // Returns the new session's id. If the endpoint refused, the status check fails and the id is
  // empty, but the calling test goes on.
  std::string initialize() {
    const HttpResponse response = endpoint_.handle(post(kInitializeRequest));
    EXPECT_EQ(response.status, 200);
    return headerOf(response, "Mcp-Session-Id");
  }
  HttpResponse inSession(const std::string& id, const char* body = kList) {
    return endpoint_.handle(post(body, {{"mcp-session-id", id}}));
  }

  std::atomic<std::int64_t> now_{1'000};
  McpHttpEndpoint endpoint_;
  std::vector<McpHttpActivity> activities_;
};

// One change to an otherwise good request, with the status and the activity outcome it must lead
// to.
struct Refusal {
  const char* what;
  std::function<void(HttpRequest&)> change;
  int status;  // 200: the request passes the checks and opens a session
  std::string outcome;
};

TEST_F(McpHttpEndpointTest, ChecksPathHostOriginTokenMethodAndMediaBeforeTheMessage) {
  const std::string token = kToken;
  // Has the right length and differs from the valid token in its last character alone, so a
  // comparison that stops early would let it pass.
  const std::string changed = token.substr(0, 46) + "B";
  // The path is matched with its case but without the query. A Host may leave out the port, as
  // "[::1]" does, but an Origin may not, and two Host headers are refused even if both name this
  // machine. Sending the right token twice is refused as well. For the body, "{" is not JSON and
  // gives -32700, while a batch or a bare number is valid JSON of the wrong form and gives -32600.
  const Refusal cases[] = {
      {"query", [](HttpRequest& r) { r.target = "/mcp?x=1"; }, 200, "ok"},
      {"trailing slash", [](HttpRequest& r) { r.target = "/mcp/"; }, 404, "not-found"},
      {"upper case path", [](HttpRequest& r) { r.target = "/MCP"; }, 404, "not-found"},
      {"host in capitals", [](HttpRequest& r) { setHeader(r, "host", "LOCALHOST:47711"); }, 200, "ok"},
      {"ipv6 host", [](HttpRequest& r) { setHeader(r, "host", "[::1]"); }, 200, "ok"},
      {"other port", [](HttpRequest& r) { setHeader(r, "host", "localhost:80"); }, 403, "host-refused"},
      {"rebound name", [](HttpRequest& r) { setHeader(r, "host", "evil.example:47711"); }, 403,
       "host-refused"},
      {"two hosts", [](HttpRequest& r) { r.headers.emplace_back("host", "127.0.0.1"); }, 400, "host-refused"},
      {"no host", [](HttpRequest& r) { dropHeader(r, "host"); }, 400, "host-refused"},
      {"loopback origin", [](HttpRequest& r) { setHeader(r, "origin", "http://127.0.0.1:47711"); }, 200,
       "ok"},
      {"origin without port", [](HttpRequest& r) { setHeader(r, "origin", "http://127.0.0.1"); }, 403,
       "origin-refused"},
      {"https origin", [](HttpRequest& r) { setHeader(r, "origin", "https://localhost:47711"); }, 403,
       "origin-refused"},
      {"null origin", [](HttpRequest& r) { setHeader(r, "origin", "null"); }, 403, "origin-refused"},
      {"web page", [](HttpRequest& r) { setHeader(r, "origin", "http://evil.example:47711"); }, 403,
       "origin-refused"},
      {"lower-case scheme, two spaces",
       [&](HttpRequest& r) { setHeader(r, "authorization", "bearer  " + token); }, 200, "ok"},
      {"tab after scheme", [&](HttpRequest& r) { setHeader(r, "authorization", "Bearer\t" + token); }, 401,
       "unauthorized"},
      {"one character changed", [&](HttpRequest& r) { setHeader(r, "authorization", "Bearer " + changed); },
       401, "unauthorized"},
      {"token prefix only",
       [&](HttpRequest& r) { setHeader(r, "authorization", "Bearer " + token.substr(0, 20)); }, 401,
       "unauthorized"},
      {"two tokens", [&](HttpRequest& r) { r.headers.emplace_back("authorization", "Bearer " + token); }, 401,
       "unauthorized"},
      {"event stream", [](HttpRequest& r) { r.method = "GET"; }, 405, "method-not-allowed"},
      {"text body", [](HttpRequest& r) { setHeader(r, "content-type", "text/plain"); }, 415,
       "unsupported-media-type"},
      {"charset", [](HttpRequest& r) { setHeader(r, "content-type", "Application/JSON; charset=utf-8"); },
       200, "ok"},
      {"stream only", [](HttpRequest& r) { setHeader(r, "accept", "text/event-stream"); }, 406,
       "not-acceptable"},
      {"both", [](HttpRequest& r) { setHeader(r, "accept", "application/json, text/event-stream"); }, 200,
       "ok"},
      {"empty body", [](HttpRequest& r) { r.body.clear(); }, 400, "bad-body"},
      {"not json", [](HttpRequest& r) { r.body = "{"; }, 400, "protocol-error -32700"},
      {"batch", [](HttpRequest& r) { r.body = "[" + r.body + "]"; }, 400, "protocol-error -32600"},
      {"number", [](HttpRequest& r) { r.body = "7"; }, 400, "protocol-error -32600"},
  };
  for (const Refusal& refusal : cases) {
    // Built anew for each row, so the changes do not add up.
    HttpRequest request = post(kInitializeRequest);
    refusal.change(request);
    // Cleared each time, so the size check below proves that one request reports one activity,
    // refused or not.
    activities_.clear();
    const HttpResponse response = endpoint_.handle(request);
    EXPECT_EQ(response.status, refusal.status) << refusal.what;
    ASSERT_EQ(activities_.size(), 1u);
    EXPECT_EQ(activities_[0].outcome, refusal.outcome) << refusal.what;
    EXPECT_EQ(response.contentType, "application/json") << refusal.what;
    if (refusal.status != 200) {
      // No id was taken from the message in these cases, so the error must carry null.
      EXPECT_EQ(response.body.find(R"({"jsonrpc":"2.0","id":null,"error":{"code":)"), 0u) << refusal.what;
    }
  }
}

TEST_F(McpHttpEndpointTest, AMessageTooDeepToParseIsRefusedUnderItsId) {
  // The arrays are nested 300 deep, which the parser refuses, yet the error must still carry
  // "deep-1" so that the client can match it to its request.
  const std::string deep = R"({"jsonrpc":"2.0","id":"deep-1","method":"tools/call","params":{"arguments":)" +
                           std::string(300, '[') + std::string(300, ']') + "}}";
  const HttpResponse response = endpoint_.handle(post(deep));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body,
            R"({"jsonrpc":"2.0","id":"deep-1","error":{"code":-32700,"message":"Parse error"}})");
  ASSERT_EQ(activities_.size(), 1u);
  EXPECT_EQ(activities_[0].outcome, "protocol-error -32700");
}

TEST_F(McpHttpEndpointTest, TellsAClientWithoutATokenHowToAuthenticate) {
  HttpRequest request = post(kInitializeRequest);
  // Without any token the challenge names only the realm. A wrong token, sent further down, adds
  // error="invalid_token".
  dropHeader(request, "authorization");
  HttpResponse response = endpoint_.handle(request);
  EXPECT_EQ(response.status, 401);
  EXPECT_EQ(headerOf(response, "WWW-Authenticate"), R"(Bearer realm="Varnek MCP")");
  EXPECT_EQ(response.body,
            jsonRpcErrorBody(-32600,
                             "Authorization: Bearer <token> is required - Varnek Settings > AI "
                             "Access shows how to connect"));
  setHeader(request, "authorization", "Bearer wrong-token");
  response = endpoint_.handle(request);
  EXPECT_EQ(headerOf(response, "WWW-Authenticate"), R"(Bearer realm="Varnek MCP", error="invalid_token")");
  // With the right token back in place only the method is wrong, and the answer must list the ones
  // that are allowed.
  request.method = "GET";
  setHeader(request, "authorization", std::string("Bearer ") + kToken);
  EXPECT_EQ(headerOf(endpoint_.handle(request), "Allow"), "POST, DELETE");
  // The log line names the peer without its port and never the token; the body was never read.
  const std::optional<std::u16string> line = httpActivityLogLine(activities_[0]);
  // The function may return nothing for an activity; a refused request must give a line.
  ASSERT_TRUE(line);
  EXPECT_EQ(toUtf8(*line), "AI client over HTTP (127.0.0.1): request - HTTP 401 unauthorized");
}

TEST_F(McpHttpEndpointTest, ASessionCarriesItsClientUntilItIsDeleted) {
  const std::string id = initialize();
  ASSERT_EQ(id.size(), 32u);
  // The id consists of 32 lower-case hexadecimal digits.
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);

  HttpResponse response = inSession(id);
  EXPECT_EQ(response.status, 200);
  // The server is told an identity derived from the session id, and its echo shows that the same
  // session was found again.
  EXPECT_NE(response.body.find(toUtf8(sessionClientIdentity(id))), std::string::npos);
  EXPECT_EQ(toUtf8(sessionClientIdentity(id)).size(), 14u);
  // Whoever has the id can use it to name the session, so the identity passed on must not contain
  // it.
  EXPECT_EQ(response.body.find(id), std::string::npos);

  response = inSession(id, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  EXPECT_EQ(response.status, 202);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(activities_.back().outcome, "notification");

  // Inside a session an unknown method is an ordinary answer with status 200, and only the outcome
  // shows the error. The same method gives 404 when sent without a session, in the stateless test
  // below.
  EXPECT_EQ(inSession(id, R"({"jsonrpc":"2.0","id":3,"method":"unknown"})").status, 200);
  EXPECT_EQ(activities_.back().outcome, "protocol-error -32601");

  // This revision is accepted for stateless requests but not within a session opened by
  // initialize.
  response = endpoint_.handle(post(kList, {{"mcp-session-id", id}, {"mcp-protocol-version", "2026-07-28"}}));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, jsonRpcErrorBody(-32600, "Unsupported MCP-Protocol-Version"));

  // A missing session id is a fault of the request and gives 400, while an id that is well formed
  // but unknown gives 404.
  EXPECT_EQ(endpoint_.handle(post(kList)).status, 400);
  EXPECT_EQ(activities_.back().outcome, "no-session");
  EXPECT_EQ(inSession(std::string(32, 'a')).status, 404);

  HttpRequest end = post("", {{"mcp-session-id", id}});
  end.method = "DELETE";
  response = endpoint_.handle(end);
  EXPECT_EQ(response.status, 200);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(activities_.back().outcome, "session-ended");
  // The same DELETE a second time finds no session any more.
  EXPECT_EQ(endpoint_.handle(end).status, 404);
  EXPECT_EQ(inSession(id).status, 404);
  // Without an id there is nothing to end, so DELETE counts as a method that is not allowed.
  dropHeader(end, "mcp-session-id");
  EXPECT_EQ(endpoint_.handle(end).status, 405);

  // A failed handshake opens nothing.
  response = endpoint_.handle(post(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":"refuse"})"));
  EXPECT_EQ(response.status, 200);
  // The HTTP exchange succeeded, so the status is 200, but the server's error reply means that no
  // id may be handed out.
  EXPECT_EQ(headerOf(response, "Mcp-Session-Id"), "");
  EXPECT_EQ(activities_.back().outcome, "protocol-error");
  EXPECT_EQ(endpoint_.sessionCount(), 0u);
}

// Opening sessions never pushes out a client that uses its own: a full table of recently used sessions
// refuses the newcomer with a time to come back, and only a session idle for minutes makes room.
TEST_F(McpHttpEndpointTest, ANewSessionNeverEvictsOneUsedRecently) {
  // One second in the units of now_.
  constexpr std::int64_t kSecond = 1'000'000'000;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < McpHttpSessions::kMaxSessions; ++i) {
    ids.push_back(initialize());
    // Spaces the sessions one second apart, so that the first is clearly the oldest and the clock
    // ends 16 seconds after its last use.
    now_ += kSecond;
  }
  HttpResponse refused = endpoint_.handle(post(kInitializeRequest));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(headerOf(refused, "Mcp-Session-Id"), "");
  // The oldest was used 16 s ago: it may go once five minutes have passed since.
  EXPECT_EQ(headerOf(refused, "Retry-After"), std::to_string(5 * 60 - 16));
  EXPECT_EQ(activities_.back().outcome, "sessions-full");
  // Each of these calls also renews its session, so all of them count as used at this moment.
  for (const std::string& id : ids) EXPECT_EQ(inSession(id).status, 200);

  // Every session but the second keeps being used; the second falls idle.
  for (int minute = 0; minute < 4; ++minute) {
    // After the four rounds the second session has been idle for 240 seconds, and the others were
    // used just now.
    now_ += 60 * kSecond;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i != 1) {
        ASSERT_EQ(inSession(ids[i]).status, 200);
      }
    }
  }
  now_ += 59 * kSecond;
  // 240 and 59 seconds make 299, one short of the 300 that allow a session to be pushed out.
  EXPECT_EQ(endpoint_.handle(post(kInitializeRequest)).status, 503);  // idle 4:59 only
  now_ += kSecond;
  const std::string seventeenth = initialize();
  EXPECT_EQ(seventeenth.size(), 32u);
  // One went out and one came in, so the table is still full.
  EXPECT_EQ(endpoint_.sessionCount(), McpHttpSessions::kMaxSessions);
  // The idle session was the one to go, not the first one opened, which had been used since.
  EXPECT_EQ(inSession(ids[1]).status, 404);
  EXPECT_EQ(inSession(ids[0]).status, 200);
  EXPECT_EQ(inSession(seventeenth).status, 200);
}

TEST_F(McpHttpEndpointTest, SessionsExpireAfterThirtyMinutesAndMakeRoom) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < McpHttpSessions::kMaxSessions; ++i) ids.push_back(initialize());
  // The sessions were all opened at the same reading of the clock, so each is now idle for exactly
  // the limit.
  now_ += McpHttpSessions::kIdleLimitNs;
  EXPECT_EQ(inSession(ids[0]).status, 200);  // exactly thirty minutes idle still counts
  // The call above renewed the first session, so it takes the whole limit again, and a second
  // more, to expire it.
  now_ += McpHttpSessions::kIdleLimitNs + 1'000'000'000;
  EXPECT_EQ(inSession(ids[0]).status, 404);
  EXPECT_EQ(activities_.back().outcome, "session-unknown");
  // The expired ones are gone for good: a new client finds room although none was evicted for it.
  EXPECT_EQ(initialize().size(), 32u);
  // The other sessions had been idle for longer still and were dropped too, which leaves the new
  // one alone.
  EXPECT_EQ(endpoint_.sessionCount(), 1u);
}

TEST_F(McpHttpEndpointTest, ANewTokenRefusesTheOldOneAndEndsEverySession) {
  const std::string id = initialize();
  // Has the same form as the old token, so only its value can make the difference.
  const std::string fresh = "vnk_BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";
  endpoint_.setToken(fresh);
  EXPECT_EQ(inSession(id).status, 401);
  HttpRequest request = post(kList, {{"mcp-session-id", id}});
  setHeader(request, "authorization", "Bearer " + fresh);
  // The new token passes, and the 404 shows that the session itself is gone, not just hidden
  // behind the old token.
  EXPECT_EQ(endpoint_.handle(request).status, 404);
}

TEST_F(McpHttpEndpointTest, StatelessRequestsMustRepeatRevisionMethodAndToolInHeaders) {
  // The revision inside "_meta" makes this a request that stands on its own, without initialize or
  // a session id.
  const std::string call =
      R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"status","arguments":{},)"
      R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})";
  // These headers must agree with the body. The encoded name decodes to "status", the tool in
  // params, so the comparison has to be made after decoding.
  const HttpHeaders matching = {{"mcp-protocol-version", "2026-07-28"},
                                {"mcp-method", "tools/call"},
                                {"mcp-name", "=?base64?c3RhdHVz?="}};
  HttpResponse response = endpoint_.handle(post(call, matching));
  EXPECT_EQ(response.status, 200);
  EXPECT_NE(response.body.find(R"("client":"")"), std::string::npos);  // no session, no identity
  // The activity gives the tool's plain name, not the encoded header value.
  EXPECT_EQ(activities_.back().tool, "status");
  EXPECT_EQ(endpoint_.sessionCount(), 0u);

  HttpHeaders wrongMethod = matching;
  // Entries are changed by position: 1 is mcp-method and 2 is mcp-name, so a new order in matching
  // would break these cases.
  wrongMethod[1].second = "tools/list";
  response = endpoint_.handle(post(call, wrongMethod));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, jsonRpcErrorBody(-32020, "Header mismatch: Mcp-Method does not match the body"));
  HttpHeaders wrongName = matching;
  wrongName[2].second = "other";
  EXPECT_EQ(endpoint_.handle(post(call, wrongName)).body,
            jsonRpcErrorBody(-32020, "Header mismatch: Mcp-Name does not match the body"));
  // Only the revision header is sent here, and the message names both that are required.
  EXPECT_EQ(endpoint_.handle(post(call, {matching[0]})).body,
            jsonRpcErrorBody(-32020, "Header mismatch: MCP-Protocol-Version and Mcp-Method are required"));

  // A method that calls no tool needs no Mcp-Name header.
  const std::string unknown =
      R"({"jsonrpc":"2.0","id":6,"method":"unknown","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})";
  EXPECT_EQ(endpoint_.handle(post(unknown, {matching[0], {"mcp-method", "unknown"}})).status, 404);
}

TEST(McpNameHeaderTest, DecodesBase64NamesAndRefusesWhatIsNotStrictlyEncoded) {
  // Plain ASCII is returned as it is, and text between "=?base64?" and "?=" is decoded. "IQ=="
  // gives the one byte 0x21, which is "!". In "IQB" the last letter leaves bits that are not zero,
  // and nine characters cannot form whole bytes, so both are refused. The letter d is written as
  // \x64 because a plain d would be read as part of the \xa9 before it.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"status", "status"},
      {"=?base64?c3RhdHVz?=", "status"},
      {"=?base64?w6lk?=", "\xc3\xa9\x64"},
      {"=?base64?c3RhdHVzIQ==?=", "status!"},
      {"=?base64?c3RhdHVzI-?=", std::nullopt},   // URL-safe alphabet
      {"=?base64?c3RhdHVzIQB?=", std::nullopt},  // leftover bits
      {"=?base64?c3RhdHVzI?=", std::nullopt},    // length 1 modulo 4
      {"caf\xc3\xa9", std::nullopt},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(decodeMcpName(value), expected) << value;
}

}  // namespace
}  // namespace qv::mcp
