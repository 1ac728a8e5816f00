#pragma once
// JSON-RPC error replies: {"jsonrpc":"2.0","id":…,"error":{"code":…,"message":…,"data":…}}.

#include <string>
#include <string_view>

namespace qv::mcp {

struct JsonOut;

// `idJson` is the request's id as JSON text ("null" when it had no usable id); `data` is raw JSON, left
// out when empty.
void writeJsonRpcError(JsonOut& out, std::string_view idJson, int code, std::string_view message,
                       std::string_view data = {});
std::string jsonRpcErrorText(std::string_view idJson, int code, std::string_view message,
                             std::string_view data = {});

// The fixed instructions paragraph of initialize and server/discover.
std::string_view serverInstructions();

}  // namespace qv::mcp
