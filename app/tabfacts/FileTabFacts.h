#pragma once
// What the status strip and the Inspector say of a file tab, read from its document session: the
// line index, the record times, the encoding and how the format was chosen.

#include <cstdint>
#include <string>

#include "app/framehost/reports/StatusStripState.h"
#include "documents/inspector/InspectorContext.h"

namespace qv {
class DocumentSession;
class ICustomProfiles;
struct TabView;
struct TailWatchStatus;
}  // namespace qv

namespace qv::app {

// The session's own facts of the strip's file fields (index, times, encoding, format, line endings).
void readFileTabFacts(FileTabStatus& status, DocumentSession& session, const ICustomProfiles* profiles);

// The session's format as the Record pane and the status strip name it: a custom profile's name, cut to
// its first 23 characters and "…" when it is longer than 24, or the built-in format's name.
std::u16string formatDisplayName(const DocumentSession& session, const ICustomProfiles* profiles);

// How the session's format was chosen, for the Inspector's product section.
InspectorFormat inspectorFormatOf(const DocumentSession& session, const ICustomProfiles* profiles);
// The record times of the session; asking may start reading them where the session does so itself.
InspectorTimeRange inspectorTimeRangeOf(DocumentSession& session);
// Everything the session reports of itself for the Inspector of the view.
InspectorDocument inspectorDocumentOf(DocumentSession& session, const TabView& view, std::uint32_t tabWidth,
                                      const ICustomProfiles* profiles);

// The tail monitor's watch of the file as the Inspector's Monitoring section shows it.
InspectorMonitorStatus inspectorMonitorOf(const TailWatchStatus& watch, bool offline);

// The type of a file as the desktop names it ("plain text document"), cached by lowered extension.
std::u16string fileTypeName(std::u16string_view path);

}  // namespace qv::app
