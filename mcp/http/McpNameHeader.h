#pragma once
// The Mcp-Name header of a stateless "tools/call": plain printable ASCII, or "=?base64?...?=" for names
// that are not.

#include <optional>
#include <string>
#include <string_view>

namespace qv::mcp {

// The tool name the header carries; nothing for a value that is refused.
std::optional<std::string> decodeMcpName(std::string_view value);

}  // namespace qv::mcp
