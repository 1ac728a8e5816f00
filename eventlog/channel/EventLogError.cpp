/*
 * Turns a failed event-log operation into the sentence shown to people. describeEventLogError
 * first picks out the errors whose kind alone would mislead, those of the saved-log reader and of
 * a record that cannot be read again, and leaves the rest to a switch on the kind. Within a kind,
 * the code, the context and the source choose the sentence, so an error must keep the context it
 * was made with.
 */
#include "eventlog/channel/EventLogError.h"

#include <cstring>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

namespace qv {
namespace {

bool isSavedLogSource(const EventLogSource* source) {
  return source != nullptr && source->kind == EventLogSourceKind::LogFile;
}

std::u16string unreadableHereText(const EventLogSource* source) {
  std::u16string text = u"Event logs cannot be read on this system";
  // Without a source there is neither a path nor a channel to name, so the general sentence stands
  // alone.
  if (source == nullptr) return text;
  if (isSavedLogSource(source)) return text + u": " + source->path;
  constexpr std::u16string_view kSynthetic = u"Varnek-Synthetic";
  // Only the prefix is compared, ignoring ASCII case, so the generator's name with anything after
  // it gets this sentence; a shorter name falls through to the last one.
  if (source->channel.size() >= kSynthetic.size() &&
      equalsAsciiNoCase(std::u16string_view(source->channel).substr(0, kSynthetic.size()), kSynthetic))
    return u"\"" + source->channel +
           u"\" names the window's generator of test events with settings it does not take (\"/\" key \"=\" "
           u"number, known keys only).";
  // Windows channels have no counterpart here: the one log of this system is the journal.
  return u"There is no event log named \"" + source->channel +
         u"\" on this system: it has the systemd journal (\"Journal\"), and saved .evtx logs and journal "
         u"files open by path.";
}

bool isEvtxReaderError(const Error& error) {
  // The context is a plain C string and may be null, so it is checked first and then compared by
  // its characters, not by its address.
  return error.context != nullptr && std::strcmp(error.context, kEvtxReaderContext) == 0;
}

std::u16string evtxReaderFailureText(std::uint32_t code) {
  // Nothing was read: the log itself is not at fault.
  if (code == kEvtxReaderStartCode)
    return u"the event log could not be read: its reader could not be started";
  if (code == kEvtxReaderLibraryCode)
    return u"the event log could not be read: " + utf8ToUtf16(kEvtxLibraryName) +
           u", the library that reads saved event logs, is not installed or cannot be used";
  std::u16string reason;
  if (code == kEvtxReaderCpuCode) {
    reason = format(u"its reader went past {} seconds of processor time", kEvtxReaderCpuSeconds);
  } else if (code == kEvtxReaderMemoryCode) {
    reason = format(u"its reader went past {} MiB of memory", kEvtxReaderMemoryMiB);
  } else if (code == kEvtxReaderSilentCode) {
    // The limit is kept in milliseconds; the integer division shows whole seconds.
    reason = format(u"its reader gave no answer for {} seconds", kEvtxReaderAnswerMs / 1'000);
  } else if (code == kEvtxReaderMalformedCode) {
    reason = u"its reader gave a malformed answer";
  } else if (code >= kEvtxReaderSignalBase && code < kEvtxReaderExitBase) {
    // The signal number is what the code holds above its base: base + 9 reads "signal 9". The exit
    // base ends this range, and codes from there on are shown as exit codes in the same way.
    reason = format(u"its reader stopped on signal {}", code - kEvtxReaderSignalBase);
  } else {
    reason = format(u"its reader stopped with exit code {}", code - kEvtxReaderExitBase);
  }
  return u"the event log is damaged or too large to read: " + reason;
}

}  // namespace

std::u16string describeEventLogError(const Error& error, const EventLogSource* source) {
  // Must come before the switch: evtxReaderError gives most of its codes the InvalidData kind,
  // which the switch would report as a query that is not valid XPath.
  if (isEvtxReaderError(error)) return evtxReaderFailureText(error.code);
  // This code maps to InvalidData as well, so it too has to be caught before the switch.
  if (error.code == kEventUnreadableCode)
    return u"the record is damaged: the saved log's reader could not read it again";
  switch (error.kind) {
    case ErrorKind::NotFound:
      // Several codes share the NotFound kind; this one alone speaks of a single event, the others
      // of the whole log.
      if (error.code == kEventNotFoundCode)
        return u"The event is no longer in the log (cleared or overwritten).";
      if (isSavedLogSource(source)) return u"The file does not exist or is not an event log.";
      return u"This channel does not exist on this computer.";
    case ErrorKind::AccessDenied:
      // A saved log, even one saved from Security, gets the general sentence below, since group
      // membership matters for the live channel.
      if (source != nullptr && source->kind == EventLogSourceKind::Channel &&
          equalsAsciiNoCase(source->channel, u"Security")) {
        return u"Access denied - the Security log is readable by administrators and members of the Event "
               u"Log Readers group. Varnek does not elevate.";
      }
      return u"Access denied - this account may not read this log. Varnek does not elevate.";
    case ErrorKind::FileChanged:
      return u"The log changed under the query (cleared or overwritten).";
    case ErrorKind::InvalidData:
      return u"The query is not valid Event Log XPath: " + errorText(error);
    case ErrorKind::Unsupported:
      // Refusals of different origin share this kind: the code tells one apart and the contexts
      // three more. What is left is taken as a saved log refusing a subscription.
      if (error.code == kEventNoLiveDeliveryCode)
        return u"The system does not deliver this channel's events LIVE.";
      if (error.context != nullptr && std::strcmp(error.context, kNoWindowsEventLogContext) == 0)
        return unreadableHereText(source);
      if (error.context != nullptr && std::strcmp(error.context, kWindowOnlyEventLogContext) == 0)
        return u"\"" + (source != nullptr ? source->channel : std::u16string(u"Varnek-Synthetic")) +
               u"\" is the window's generator of test events, not a log of this system: open it in a Varnek "
               u"window (varnek eventlog open).";
      if (error.context != nullptr && std::strcmp(error.context, kRemoteEventLogContext) == 0)
        return u"Event logs of other computers cannot be read; open a saved log of that computer instead.";
      return u"A saved log has no LIVE events.";
    case ErrorKind::NotRegularFile:
    case ErrorKind::IsFolder:
      return u"The file cannot be opened (" + errorText(error) + u")";
    default:
      return u"The systemd journal: " + errorText(error);
  }
}

}  // namespace qv
