#pragma once
// What a command line asks of a main window, as the requests another process would send it.

#include <vector>

#include "cli/parse/ParsedCommandLine.h"
#include "ipc/message/IpcCommand.h"

namespace qv::app {

// The requests that carry out the command in a main window; none for a command the window has no
// part in.
std::vector<IpcCommand> windowRequests(const cli::ParsedCommandLine& parsed);

// Appends the open-files request of an open command.
void openFilesRequest(const cli::OpenRequest& open, const cli::GlobalOptions& global,
                      std::vector<IpcCommand>& out);

}  // namespace qv::app
