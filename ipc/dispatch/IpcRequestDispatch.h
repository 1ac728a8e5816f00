#pragma once
// Carrying out requests on the window thread: the ones the request server queued, and those the
// window hands itself (its own command line, dropped files, some menu commands).

#include <vector>

#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {

// The handler of the frame's "requests waiting" message: takes everything queued (the main
// coordinator's first, then the window's own) and handles it in order. Does nothing while closing.
void onIpcRequests(IIpcRequestHost& host);

// Everything queued, the main coordinator's first, then the window's own; nothing while closing.
std::vector<IpcCommand> takeIpcRequests(IIpcRequestHost& host);
// Handles the requests in order, after rereading changed custom formats when any of them opens
// something.
void handleIpcRequests(IIpcRequestHost& host, const std::vector<IpcCommand>& commands);

// Does what one command's kind asks.
void handleIpcCommand(IIpcRequestHost& host, const IpcCommand& command);

}  // namespace qv
