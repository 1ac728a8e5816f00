#pragma once
// The handler of MCP over Streamable HTTP at "/mcp". A POST carries one JSON-RPC message and gets one
// JSON object (or 202 and no body); DELETE ends a session; no event stream is offered. Before a message
// reaches a server instance the endpoint checks Host and Origin (loopback names only), the bearer
// token, the method and media types, and which protocol generation the request follows.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/json/JsonNode.h"
#include "mcp/http/HttpRequest.h"
#include "mcp/http/McpHttpActivity.h"
#include "mcp/http/McpHttpSessions.h"
#include "mcp/http/McpMessageHandler.h"

namespace qv::mcp {

class McpHttpEndpoint {
 public:
  using ActivityCallback = std::function<void(const McpHttpActivity&)>;

  McpHttpEndpoint(McpServerFactory makeServer, std::uint16_t port, bool loopbackOnly, std::string token,
                  McpHttpSessions::Clock clock = {});

  void setActivityCallback(ActivityCallback callback);
  // A new token refuses the old one and ends every session.
  void setToken(std::string token);
  // Called on the listener's connection threads, several at once.
  HttpResponse handle(const HttpRequest& request);
  // The checks of a request's head alone (path, Host, Origin, token), before its body is read: the
  // refusal, or nothing when the request may go on. Called on connection threads, several at once.
  std::optional<HttpResponse> checkHead(const HttpRequest& request);

  std::size_t sessionCount() const { return sessions_.size(); }

 private:
  struct Answer;
  Answer answer(const HttpRequest& request, McpHttpActivity& activity);
  std::optional<Answer> refuseHead(const HttpRequest& request, McpHttpActivity& activity);
  void report(McpHttpActivity& activity, int status);
  Answer answerPost(const HttpRequest& request, McpHttpActivity& activity);
  Answer endSession(const HttpRequest& request, McpHttpActivity& activity);
  Answer dispatchMessage(const HttpRequest& request, const JsonNode& message, McpHttpActivity& activity);
  Answer statelessAnswer(const HttpRequest& request, const JsonNode& revision,
                         const std::optional<std::string>& method, const JsonNode* params, bool notification,
                         McpHttpActivity& activity);
  Answer handshake(const HttpRequest& request, McpHttpActivity& activity);
  Answer dispatch(McpMessageHandler& server, const std::string& body, bool notification,
                  McpHttpActivity& activity);
  bool tokenMatches(std::string_view authorization);

  McpServerFactory makeServer_;
  std::uint16_t port_;
  bool loopbackOnly_;
  mutable std::mutex mutex_;
  std::string token_;          // guarded by mutex_
  ActivityCallback activity_;  // guarded by mutex_
  McpHttpSessions sessions_;
};

// The body of every refusal: {"jsonrpc":"2.0","id":null,"error":{"code":..,"message":..}}.
std::string jsonRpcErrorBody(int code, std::string_view message);

}  // namespace qv::mcp
