#pragma once
// The sourceId of a file open in the window, found by its path.

#include <optional>
#include <string>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

// The sourceId of the first open file document (in id order) whose path is `path`, case ignored.
std::optional<std::u16string> sourceIdOfOpenPath(const InvestigationEnvironment& environment,
                                                 const Workspace* workspace, std::u16string_view path);

}  // namespace qv::mcp::detail
