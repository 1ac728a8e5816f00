/*
 * Turns open tabs into capture sources. A file tab's details are read once, at the call. An
 * event-log tab also hands over a callback that looks up a record later, under the rows' shared
 * lock, and gives nothing when the row is not found.
 */
#include "evidence/request/CaptureSourcesOfTabs.h"

#include <mutex>
#include <shared_mutex>

#include "documents/session/DocumentSession.h"
#include "eventlog/rows/EventRowsShared.h"
#include "eventlog/session/EventLogSession.h"
#include "formats/catalogue/FormatReference.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

EvidenceCaptureSource fileSourceOfTab(const DocumentSession& document, std::u16string role) {
  EvidenceCaptureSource source;
  source.role = std::move(role);
  source.name = document.fileName();
  source.path = document.path();
  source.identity = document.identity();
  source.lengthAtCapture = document.size();
  source.generation = document.generation();
  source.formatId = formatIdText(document.detected().format);
  source.encoding = document.encoding();
  source.format = document.format();
  // For an archive entry, the member's path and identity replace the document's; name, length and
  // generation stay.
  if (const auto& member = document.options().archiveMember) {
    source.member = *member;
    source.path = member->archivePath;
    source.identity = member->identity;
  }
  return source;
}

EvidenceEventSource eventSourceOf(std::u16string_view address, std::u16string name,
                                  const EventLogSession* tab, std::u16string role) {
  EvidenceEventSource log;
  log.role = std::move(role);
  log.name = std::move(name);
  // The capture's reader takes a saved log by its path and a live channel by its name.
  const std::optional<EventLogSource> parsed =
      tab != nullptr ? std::optional<EventLogSource>(tab->source()) : parseEventLogSourceText(address);
  // Text that does not parse is passed on unchanged, not refused here.
  log.sourceText = !parsed                                       ? std::u16string(address)
                   : parsed->kind == EventLogSourceKind::LogFile ? parsed->path
                                                                 : parsed->channel;
  if (tab == nullptr) return log;
  // Holds what rows() returned, not the tab pointer, so running it never touches tab.
  log.eventInTab = [rows = tab->rows()](std::uint64_t recordId) -> std::optional<CapturedEvent> {
    // Held until the event is built, since row refers into the shared rows.
    std::shared_lock lock(rows->lock);
    const std::optional<std::uint64_t> index = findEventRow(*rows, recordId);
    if (!index) return std::nullopt;
    const EventRow& row = rows->row(*index);
    CapturedEvent event;
    event.recordId = row.recordId;
    event.time = row.timeCreated;
    event.level = row.level;
    event.eventId = row.eventId;
    event.task = row.task;
    event.provider = std::u16string(rows->providers.name(row.providerIndex));
    event.message = row.message.substr(0, kMaxCapturedMessageUnits);
    // Also true when the row itself holds less than the full message: 300 stored units with a
    // messageLength of 900 count as cut, even within the limit.
    event.cut = row.message.size() > kMaxCapturedMessageUnits || row.messageLength > row.message.size();
    return event;
  };
  return log;
}

}  // namespace qv
