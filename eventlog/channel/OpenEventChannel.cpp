#include "eventlog/channel/OpenEventChannel.h"

#include "eventlog/channel/EventLogError.h"

namespace qv::os {

Result<std::unique_ptr<IEventChannel>> openEventChannel(const EventLogSource&) {
  return makeError(ErrorKind::Unsupported, kNoWindowsEventLogContext);
}

}  // namespace qv::os
