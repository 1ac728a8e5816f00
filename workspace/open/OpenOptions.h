#pragma once
// What a request to open a source asks of the workspace (filled by the main frame from a request or
// the command line), and the source it names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/catalogue/FormatReference.h"
#include "metrics/document/MetricsDocument.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

struct OpenOptions {
  bool startPaused = false;  // the new view starts paused at the current end
  std::uint32_t pane = 0;
  bool paneGiven = false;  // open into `pane` rather than the active one
  bool alwaysNew = false;  // never reuse an open document
  bool reapplyEventQuery = false;
  std::optional<CompressedMemberRef> member;  // an entry inside an archive
  std::optional<std::uint8_t> encoding;
  std::optional<FormatReference> format;  // a format id given with the request or saved with the tab
  // The previous file's format in a rotating series: taken while the file's content tells nothing.
  std::optional<FormatReference> seriesFormat;
  std::optional<PollMode> refresh;
};

enum class DocumentKind : std::uint8_t { File = 0, EventLog = 1, Metrics = 2 };

// "File", "Windows Event Log", "Performance Counters"; any other value gives "File".
std::u16string_view documentKindName(DocumentKind kind);

struct SourceDescriptor {
  DocumentKind kind = DocumentKind::File;
  std::u16string path;         // a file
  EventLogSource eventSource;  // an event log, with its query below
  EventHistory history;
  EventFilter filter;
  MetricsDocumentInit metricSet;  // a metrics source
};

// How much of an event log a tab reads and which of its events it shows.
struct EventOptions {
  EventHistory history;
  EventFilter filter;
};

// The open target of an event log: its kind, the source and its options, moved in.
SourceDescriptor eventLogOpenTarget(EventLogSource source, EventOptions options);

}  // namespace qv
