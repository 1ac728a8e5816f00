/*
 * Maps a source's kind to the flags of what it can answer, and writes them and the opening members
 * of a context answer as JSON. writeCapabilities takes its flags from sourceCapabilities, so the
 * kind-to-flag table stands in one place. formatNameOf resolves the session's format reference
 * through the given profiles.
 */
#include "mcp/tools/blocks/SourceCapabilities.h"

#include "documents/session/DocumentSession.h"
#include "formats/resolution/CustomProfiles.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

// The braces fill the struct by position, in the order its members are declared. All are bool, so
// a reordered or inserted member would still compile and shift the meaning; change the struct and
// these rows together. `live` is read only for an event log: files and metrics are live whatever
// the caller passes.
SourceCapabilities sourceCapabilities(DocumentKind kind, bool live) {
  SourceCapabilities flags;
  switch (kind) {
    case DocumentKind::File:
      flags = {true, true, true, true, true, true, true, false, false};
      break;
    case DocumentKind::EventLog:
      flags = {true, true, true, true, live, false, false, false, true};
      break;
    case DocumentKind::Metrics:
      flags = {false, false, false, true, true, false, false, true, false};
      break;
  }
  return flags;
}

void writeCapabilities(JsonOut& out, DocumentKind kind, bool live) {
  const SourceCapabilities flags = sourceCapabilities(kind, live);
  out.key("capabilities").beginObject();
  out.boolMember("records", flags.records).boolMember("textSearch", flags.textSearch);
  out.boolMember("structuredFields", flags.structuredFields).boolMember("semanticTime", flags.semanticTime);
  out.boolMember("live", flags.live).boolMember("byteRanges", flags.byteRanges);
  out.boolMember("formats", flags.formats).boolMember("metricSamples", flags.metricSamples);
  out.boolMember("eventLog", flags.eventLog).endObject();
}

// The object is left open for the caller, who adds its own members and must end it.
void writeContextHead(JsonOut& out, const InvestigationEnvironment& environment,
                      std::string_view contextKind) {
  out.beginObject().textMember("contextKind", contextKind);
  out.member("instanceId", environment.instanceId).member("role", environment.role);
  if (environment.window != 0) out.numberMember("window", environment.window);
}

std::u16string formatNameOf(const DocumentSession& session, const ICustomProfiles* profiles) {
  return formatReferenceName(session.formatReference(), profiles);
}

}  // namespace qv::mcp::detail
