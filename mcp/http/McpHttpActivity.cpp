/*
 * Picks the answered requests that deserve a line in the application log and words that line, with
 * the port cut from the client's address.
 */
#include "mcp/http/McpHttpActivity.h"

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {
namespace {

std::string peerWithoutPort(const std::string& peer) {
  const std::size_t colon = peer.rfind(':');
  if (colon == std::string::npos) return peer;
  // "[::1]:5000" is cut after "]"; a bare IPv6 text in brackets keeps its colons.
  if (!peer.empty() && peer.front() == '[' && (colon == 0 || peer[colon - 1] != ']')) return peer;
  return peer.substr(0, colon);
}

}  // namespace

std::optional<std::u16string> httpActivityLogLine(const McpHttpActivity& activity) {
  // This is the HTTP status, so a JSON-RPC error sent with status 200 leaves no line unless it
  // answers "initialize".
  if (activity.status < 400 && activity.method != "initialize" && activity.outcome != "session-ended") {
    return std::nullopt;
  }
  // A request refused before its body was parsed has no method and reads as "request - HTTP 401
  // unauthorized".
  std::string what = activity.method.empty() ? std::string("request") : activity.method;
  if (!activity.tool.empty()) what += " " + activity.tool;
  return qv::format(u"AI client over HTTP ({}): {} - HTTP {} {}", utf8ToUtf16(peerWithoutPort(activity.peer)),
                    utf8ToUtf16(what), activity.status, utf8ToUtf16(activity.outcome));
}

}  // namespace qv::mcp
