// The saved-log reader process: the reader role alone, in an executable of only the reader's own code
// (which loads libevtx), so that a reader starts in a few milliseconds instead of loading the window's
// libraries as the program's own executable would.

#include <string_view>

#include "eventlog/evtx/EvtxReaderChild.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == qv::kEvtxReaderRole) return qv::runEvtxReaderChild();
  return qv::kEvtxReaderBadRequestExit;
}
