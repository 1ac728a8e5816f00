#pragma once
// Carrying out requests on the window thread: the ones the request server queued, and those the
// window hands itself (its own command line, dropped files, some menu commands).

#include <vector>

#include "ipc/dispatch/IExplorerRequests.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "ipc/dispatch/ILinkedWindowRequests.h"
#include "ipc/dispatch/ISettingsWindowRequests.h"
#include "ipc/dispatch/ITabTransferRequests.h"
#include "ipc/dispatch/IToolCallRequests.h"

namespace qv {

// Who carries out the requests: the window, and the parts that carry out their own kinds.
struct IpcRequestHandlers {
  IIpcRequestHost& window;
  ILinkedWindowRequests& linked;
  ITabTransferRequests& transfers;
  IToolCallRequests& tools;
  ISettingsWindowRequests& settingsWindow;
  IExplorerRequests& explorer;
};

// The handler of the frame's "requests waiting" message: takes everything queued (the main
// coordinator's first, then the window's own) and handles it in order. Does nothing while closing.
void onIpcRequests(const IpcRequestHandlers& handlers);

// Everything queued, the main coordinator's first, then the window's own; nothing while closing. What
// a start handed over and no longer waits for is left out: its sender asks again.
std::vector<IpcCommand> takeIpcRequests(const IpcRequestHandlers& handlers);
// For requests the window keeps to carry out later, behind those `kept` already: tells the senders of
// what a start handed over that the window took it. What comes behind an exit is refused as a closing
// window's and left out, so that its sender finds the window that comes next.
std::vector<IpcCommand> keepHandOvers(std::vector<IpcCommand> commands, const std::vector<IpcCommand>& kept);
// Handles the requests in order, after rereading changed custom formats when any of them opens
// something. Once the window is closing, the rest is refused.
void handleIpcRequests(const IpcRequestHandlers& handlers, const std::vector<IpcCommand>& commands);

// Does what one command's kind asks.
void handleIpcCommand(const IpcRequestHandlers& handlers, const IpcCommand& command);

}  // namespace qv
