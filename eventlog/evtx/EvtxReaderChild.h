#pragma once
// The saved-log reader process: the program started again in an internal role, it opens the logs its
// parent names with libevtx and answers over the socket on kEvtxReaderSocket until the parent closes it.

namespace qv {

// The process's exit code.
int runEvtxReaderChild();

}  // namespace qv
