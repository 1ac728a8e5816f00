/*
 * Decides whether the Host and Origin values of a request name this endpoint. On a loopback-only
 * listener both checks split off the port with splitHost and compare the lowered name with a fixed
 * list, without a name lookup; on a network listener the list is not used.
 */
#include "mcp/http/LoopbackNames.h"

#include <string>

#include "mcp/http/AsciiCase.h"

namespace qv::mcp {
namespace {

struct NameAndPort {
  std::string name;
  // A view into the text given to splitHost, which has to outlive it.
  std::string_view port;
  bool hasPort = false;
};

// Split at the last ":", except inside "[...]".
NameAndPort splitHost(std::string_view value) {
  const std::size_t colon = value.rfind(':');
  // In "[::1]" the last ":" stands before "]", so there is no port; in "[::1]:5000" it stands
  // after, which gives "[::1]" and "5000".
  const bool insideBrackets = !value.empty() && value.front() == '[' &&
                              (value.find(']') == std::string_view::npos || colon < value.find(']'));
  if (colon == std::string_view::npos || insideBrackets) return {asciiLowered(value), {}, false};
  return {asciiLowered(value.substr(0, colon)), value.substr(colon + 1), true};
}

bool isLoopbackName(const std::string& name) {
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool isPortText(std::string_view text, std::uint16_t port) {
  return text == std::to_string(port);
}

}  // namespace

bool hostPasses(std::string_view host, std::uint16_t port, bool loopbackOnly) {
  if (!loopbackOnly) return !host.empty();
  const NameAndPort parts = splitHost(host);
  if (!isLoopbackName(parts.name)) return false;
  return !parts.hasPort || parts.port.empty() || isPortText(parts.port, port);
}

bool originPasses(std::string_view origin, std::string_view host, std::uint16_t port, bool loopbackOnly) {
  const std::string lowered = asciiLowered(origin);
  constexpr std::string_view kScheme = "http://";
  if (lowered.compare(0, kScheme.size(), kScheme) != 0) return false;
  const std::string_view rest = std::string_view(lowered).substr(kScheme.size());
  if (!loopbackOnly) return rest == asciiLowered(host);
  const NameAndPort parts = splitHost(rest);
  return isLoopbackName(parts.name) && parts.hasPort && isPortText(parts.port, port);
}

}  // namespace qv::mcp
