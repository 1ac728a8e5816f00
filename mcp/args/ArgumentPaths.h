#pragma once
// The paths and event-log channels a tool call's arguments name, for its trace record and for finding
// the rule that refused it.

#include <string>
#include <string_view>
#include <vector>

namespace qv::mcp {

// From the members "paths", "path", "root", "folder", "channel", "correlatedChannels" and the sources of
// a "definition", in that order, each text once; empty for empty or unparsable arguments.
std::vector<std::u16string> argumentScopePaths(std::string_view argumentsUtf8);

}  // namespace qv::mcp
