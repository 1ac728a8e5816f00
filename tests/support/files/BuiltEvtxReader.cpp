// Linked into the test executables that read saved event logs: their reader processes are the tests'
// reader executable in its reader role, since a test executable has no such role.

#include "eventlog/evtx/EvtxReaderProcess.h"

namespace {

const bool kReaderSet = (qv::setEvtxReaderExecutable(VARNEK_BUILT_EXECUTABLE), true);

}  // namespace
