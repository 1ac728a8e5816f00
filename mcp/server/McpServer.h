#pragma once
// The protocol core both transports share: one JSON-RPC 2.0 message in, the reply text out. It speaks
// the handshake generation (initialize first) and the stateless generation (revision and client
// capabilities in every request's params._meta) side by side, and hands tool calls to its backend.

#include <functional>
#include <string>
#include <string_view>

#include "core/json/JsonNode.h"
#include "mcp/server/McpActivity.h"
#include "mcp/server/McpBackend.h"

namespace qv::mcp {

struct McpServerInfo {
  std::string name;   // "varnek"
  std::string title;  // "Varnek"
  std::string version;
};

// A message longer than this is refused unread; the stdio transport holds lines to it too.
inline constexpr std::size_t kMaxMcpMessageBytes = 4'194'304;

class McpServer {
 public:
  using ActivityCallback = std::function<void(const McpActivity&)>;

  McpServer(McpBackend& backend, McpServerInfo info);

  // Set by the transport after construction.
  void setClientIdentity(std::u16string identity) { clientIdentity_ = std::move(identity); }
  void setActivityCallback(ActivityCallback callback) { activity_ = std::move(callback); }

  // The reply text; empty exactly for notifications and responses the client sent. Never throws.
  std::string handleMessage(std::string_view message) noexcept;

  const std::string& protocolVersion() const { return protocolVersion_; }
  const std::u16string& clientIdentity() const { return clientIdentity_; }
  const std::u16string& clientName() const { return clientName_; }
  const McpServerInfo& info() const { return info_; }

 private:
  std::string handle(std::string_view message, McpActivity& activity);

  std::string protocolVersion_;
  std::u16string clientIdentity_;
  std::u16string clientName_;
  McpBackend& backend_;
  McpServerInfo info_;
  ActivityCallback activity_;
};

// The key that matches a request to a later notifications/cancelled: "s:" and a string id, "n:" and a
// number id as written; empty for any other id.
std::string requestIdKey(const JsonNode* id);
// The same from a raw message; empty when it does not parse as an object.
std::string requestIdKeyOf(std::string_view message);

}  // namespace qv::mcp
