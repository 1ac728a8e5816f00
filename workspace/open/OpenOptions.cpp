/*
 * Names document kinds, with the default branch serving files and unknown values alike, and packs
 * an event log with its options into a target whose path and metric set stay at their defaults.
 */
#include "workspace/open/OpenOptions.h"

#include <utility>

namespace qv {

std::u16string_view documentKindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::EventLog:
      return u"Event Log";
    case DocumentKind::Metrics:
      return u"Performance Counters";
    default:
      return u"File";
  }
}

SourceDescriptor eventLogOpenTarget(EventLogSource source, EventOptions options) {
  SourceDescriptor target;
  target.kind = DocumentKind::EventLog;
  target.eventSource = std::move(source);
  target.history = std::move(options.history);
  target.filter = std::move(options.filter);
  return target;
}

}  // namespace qv
