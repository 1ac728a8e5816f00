/*
 * Builds the one diagnostic line of a handled message: a tools/list answered in 1,500 microseconds
 * with 812 bytes reads "tools/list 1.5 ms 812 bytes ok".
 */
#include "mcp/server/McpActivity.h"

#include <fmt/format.h>

namespace qv::mcp {

std::string formatActivityLine(const McpActivity& activity) {
  if (activity.status == "notification" || activity.status == "ignored-response") return {};
  return fmt::format("{}{}{} {:.1f} ms {} bytes {}{}{}", activity.method, activity.tool.empty() ? "" : " ",
                     activity.tool, static_cast<double>(activity.microseconds) / 1000.0, activity.bytes,
                     activity.status, activity.detail.empty() ? "" : " - ", activity.detail);
}

}  // namespace qv::mcp
