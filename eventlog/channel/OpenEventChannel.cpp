#include "eventlog/channel/OpenEventChannel.h"

#include "eventlog/channel/EventLogError.h"
#include "eventlog/evtx/EvtxChannel.h"

namespace qv::os {

Result<std::unique_ptr<IEventChannel>> openEventChannel(const EventLogSource& source) {
  if (source.kind == EventLogSourceKind::LogFile) return openEvtxChannel(source);
  return makeError(ErrorKind::Unsupported, kNoWindowsEventLogContext);
}

}  // namespace qv::os
