#pragma once
// "varnek knowledge list|get|export|verify": the knowledge the MCP tools serve, on the command line.

#include <string>
#include <string_view>

#include "cli/output/CliOutput.h"
#include "cli/parse/ParsedCommandLine.h"
#include "cli/text/HelpText.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {

// The exit code: 0 success, 1 no match or a problem found, 2 bad arguments, 5 failed.
int runKnowledgeCommand(const cli::ParsedCommandLine& parsed, const BuildIdentity& build, CliOutput& out);

// One MCP tool run inside this process, as the standalone relay would answer it.
mcp::ToolOutcome runToolStandalone(std::string_view tool, std::string_view arguments,
                                   const BuildIdentity& build);
// A success prints the answer and gives 0; an error gives 1 for not_found, else 5.
int printToolOutcome(const cli::ParsedCommandLine& parsed, const mcp::ToolOutcome& outcome, CliOutput& out);

// Makes the parent folders (failures ignored) and writes the bytes, replacing the file.
bool writeFileBytes(std::u16string_view path, std::string_view bytes);

}  // namespace qv
