/*
 * Chooses the channel implementation for a source, refusing what this system cannot read.
 */
#include "eventlog/channel/OpenEventChannel.h"

#include "eventlog/channel/EventLogError.h"
#include "eventlog/evtx/EvtxChannel.h"
#include "eventlog/journal/JournalChannel.h"

namespace qv::os {

Result<std::unique_ptr<IEventChannel>> openEventChannel(const EventLogSource& source) {
  if (!source.computer.empty()) return makeError(ErrorKind::Unsupported, kRemoteEventLogContext);
  // Asked before the kind, so that a journal source of the LogFile kind does not reach the .evtx
  // reader.
  if (isJournalSource(source)) return openJournalChannel(source);
  if (source.kind == EventLogSourceKind::LogFile) return openEvtxChannel(source);
  return makeError(ErrorKind::Unsupported, kNoWindowsEventLogContext);
}

}  // namespace qv::os
