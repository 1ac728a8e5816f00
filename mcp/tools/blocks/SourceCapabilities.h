#pragma once
// What each kind of open source can answer, the head of a current-context answer and the display name
// of a document's format.

#include <string>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"
#include "workspace/open/OpenOptions.h"

namespace qv {
class DocumentSession;
class ICustomProfiles;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

struct SourceCapabilities {
  bool records = false;
  bool textSearch = false;
  bool structuredFields = false;
  bool semanticTime = false;
  bool live = false;
  bool byteRanges = false;
  bool formats = false;
  bool metricSamples = false;
  bool eventLog = false;
};

// Fixed by kind, but `live` of an event log, which is the caller's flag.
SourceCapabilities sourceCapabilities(DocumentKind kind, bool live);
// "capabilities" with the nine flags.
void writeCapabilities(JsonOut& out, DocumentKind kind, bool live);

// Opens the answer object: "contextKind", "instanceId", "role", and "window" when not 0.
void writeContextHead(JsonOut& out, const InvestigationEnvironment& environment,
                      std::string_view contextKind);

// The custom profile's name (its id when unnamed) or the built-in format's name.
std::u16string formatNameOf(const DocumentSession& session, const ICustomProfiles* profiles);

}  // namespace qv::mcp::detail
