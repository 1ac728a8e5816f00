#pragma once
// The front's own copy of libevtx, linked in from the library's static archive: the shared library's
// load and the binding of its few thousand symbols took a small log's query a sixth of its time.

#include "eventlog/evtx/EvtxLibrary.h"

namespace qv::app {

// The calls of the linked copy, for `useEvtxLibrary`.
const EvtxLibrary& linkedEvtxLibrary();

}  // namespace qv::app
