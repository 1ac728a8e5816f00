#pragma once
// MCP over HTTP as the settings window shows and changes it: the state of its listener and the token
// every request needs.

#include <optional>
#include <string>

#include "app/mcphttp/McpHttpRuntime.h"
#include "core/base/Checked.h"

namespace qv::app {

class IMcpHttpAccess {
 public:
  virtual ~IMcpHttpAccess() = default;
  virtual const McpHttpStatus& mcpHttpStatus() = 0;
  // Read, or made and saved on first use; none when the data folder cannot give one.
  virtual std::optional<std::string> mcpHttpToken() = 0;
  // A new token replaces the old one, which is refused from now on.
  virtual Checked<void> regenerateMcpHttpToken() = 0;
};

}  // namespace qv::app
