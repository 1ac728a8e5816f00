#pragma once
// The event-log values a running window accepts from another process: the same grammars the command
// line holds them to, so a request the parser would refuse is refused at the socket too.

#include "ipc/message/IpcCodec.h"

namespace qv::app {

IpcValueChecks eventLogIpcValueChecks();

}  // namespace qv::app
