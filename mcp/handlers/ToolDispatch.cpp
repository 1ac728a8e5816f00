/*
 * Routes a tool call by name: the registration found supplies the handler, whose result is
 * returned as it is, while a name without a registration gets an InvalidArguments error.
 */
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/ToolRegistration.h"

namespace qv::mcp::detail {

ToolStart callHandler(std::string_view tool, std::string_view arguments,
                      const InvestigationEnvironment& environment, Workspace* workspace) {
  if (const ToolRegistration* registration = findToolRegistration(tool))
    return registration->handler(arguments, environment, workspace);
  return ToolStart(makeToolError(ToolErrorCategory::InvalidArguments,
                                 u"Varnek does not answer that question (a tool of another version)."));
}

}  // namespace qv::mcp::detail
