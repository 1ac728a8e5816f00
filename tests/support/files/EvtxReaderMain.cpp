// The saved-log reader process of the tests: the reader role alone, so that a test executable reads
// saved logs as the program does without waiting for the whole program to be built.

#include <string_view>

#include "eventlog/evtx/EvtxReaderChild.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == qv::kEvtxReaderRole) return qv::runEvtxReaderChild();
  return 2;
}
