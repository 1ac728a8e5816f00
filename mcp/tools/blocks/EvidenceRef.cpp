/*
 * Turns evidence references into JSON and back, so that a later call can point at the same record
 * or event. Parsing first collects the members by name and type, then checks that they form one of
 * three allowed sets, and last resolves the search or source in the workspace. The writers at the
 * end produce exactly those three sets, so a change to one side needs the same change on the other
 * and in the help text.
 */
#include "mcp/tools/blocks/EvidenceRef.h"

#include "core/json/JsonNode.h"
#include "core/text/utf/Utf.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/SearchNumbers.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kEvidenceRefForms =
    u"\"evidenceRef\" is an object as Varnek returns it: "
    u"{\"kind\":\"record\",\"sourceId\":...,\"generation\":...,\"recordStart\":...,\"lineStart\":...}, "
    u"{\"kind\":\"record\",\"searchId\":...,\"source\":...,\"recordStart\":...,\"lineStart\":...} (a "
    u"searched "
    u"file that is not open) or {\"kind\":\"event\",\"sourceId\":...,\"generation\":...,\"recordId\":...,"
    u"\"sequence\":...} - pass it back unchanged.";

// The members as read; a member given twice keeps its last value.
struct ReadMembers {
  // Each member is optional so that the checks can tell a missing one from a zero: a record that
  // starts at byte 0 is a normal reference.
  std::optional<std::u16string> kind;
  std::optional<std::u16string> sourceId;
  std::optional<std::uint64_t> searchId;
  std::optional<std::uint64_t> source;
  std::optional<std::uint64_t> generation;
  std::optional<std::uint64_t> recordStart;
  std::optional<std::uint64_t> lineStart;
  std::optional<std::uint64_t> recordId;
  std::optional<std::uint64_t> sequence;
};

ToolError refuseForm() {
  return toolError(ToolErrorCategory::InvalidArguments, std::u16string(kEvidenceRefForms));
}

// Names the offending member before the general help, so the caller can see which one was
// misspelled or had the wrong type.
ToolError refuseMember(std::u16string_view name) {
  return toolError(ToolErrorCategory::InvalidArguments, u"Unknown or malformed member \"" +
                                                            std::u16string(name) + u"\" in evidenceRef. " +
                                                            std::u16string(kEvidenceRefForms));
}

// False at the first member with another name, type or value.
bool readMember(const JsonNode& member, ReadMembers& read) {
  const std::u16string_view name = member.key;
  if (name == u"kind" || name == u"sourceId") {
    if (member.kind != JsonKind::String) return false;
    (name == u"kind" ? read.kind : read.sourceId) = member.text;
    return true;
  }
  // Each member other than the two strings must be a number, so an unknown name with a text value
  // is already refused here.
  const std::optional<std::int64_t> number = parseDigits(&member);
  if (!number) return false;
  const auto value = static_cast<std::uint64_t>(*number);
  if (name == u"searchId") {
    if (value < 1) return false;
    read.searchId = value;
  } else if (name == u"source") {
    // The bound keeps the later narrowing to 32 bits from changing the value: 4,294,967,296 would
    // otherwise become source 0.
    if (value > UINT32_MAX) return false;
    read.source = value;
  } else if (name == u"generation") {
    read.generation = value;
  } else if (name == u"recordStart") {
    read.recordStart = value;
  } else if (name == u"lineStart") {
    read.lineStart = value;
  } else if (name == u"recordId") {
    read.recordId = value;
  } else if (name == u"sequence") {
    read.sequence = value;
  } else {
    // Unknown names are refused, not ignored, so a misspelled member cannot quietly change what
    // the reference means.
    return false;
  }
  return true;
}

// Handles a record in a searched file that is not open as a source. Parsing calls it once a
// searchId is present, so that optional may be dereferenced here.
std::optional<EvidenceLocator> searchedFileLocator(const ReadMembers& read, Workspace& workspace,
                                                   ToolError& error) {
  // A member that belongs to the other two forms is refused, even with all the needed ones
  // present, so a mixed reference is not resolved by guesswork.
  if (!read.source || read.kind != u"record" || !read.recordStart || read.sourceId || read.generation ||
      read.recordId || read.sequence) {
    error = refuseForm();
    return std::nullopt;
  }
  // The search must still be known to the workspace. The source index and the offsets are passed
  // on without being checked against its results here.
  if (!workspace.searchService().findSession(*read.searchId)) {
    error = searchByNumber(workspace, *read.searchId);
    return std::nullopt;
  }
  EvidenceLocator locator;
  locator.searchId = *read.searchId;
  locator.sourceIndex = static_cast<std::uint32_t>(*read.source);
  locator.recordStart = *read.recordStart;
  // Without "lineStart" the reference points at the record's first line: a recordStart of 2048
  // alone gives 2048 for both.
  locator.lineStart = read.lineStart.value_or(*read.recordStart);
  return locator;
}

}  // namespace

// Returns a locator, or nothing with `error` set. The form is checked in full before any source is
// looked up, so a malformed reference is reported as such even when its source is gone.
std::optional<EvidenceLocator> parseEvidenceRef(const JsonNode* value,
                                                const InvestigationEnvironment& environment,
                                                Workspace& workspace, ToolError& error) {
  if (!value || value->kind != JsonKind::Object) {
    error = refuseForm();
    return std::nullopt;
  }
  ReadMembers read;
  for (const JsonNode& member : value->children) {
    if (!readMember(member, read)) {
      error = refuseMember(member.key);
      return std::nullopt;
    }
  }
  // A searchId decides the form on its own and must be tested first, because the check below
  // refuses the "source" member such a reference carries.
  if (read.searchId) return searchedFileLocator(read, workspace, error);
  if (read.source || !read.kind || !read.sourceId || !read.generation) {
    error = refuseForm();
    return std::nullopt;
  }
  EvidenceLocator locator;
  locator.generation = *read.generation;
  if (*read.kind == u"record") {
    if (!read.recordStart || read.recordId || read.sequence) {
      error = refuseForm();
      return std::nullopt;
    }
    locator.recordStart = *read.recordStart;
    locator.lineStart = read.lineStart.value_or(*read.recordStart);
  } else if (*read.kind == u"event") {
    // An event needs both its record id and its sequence, and neither of the two offsets. The
    // record branch above is the mirror image.
    if (!read.recordId || !read.sequence || read.recordStart || read.lineStart) {
      error = refuseForm();
      return std::nullopt;
    }
    // Set for events alone; a record relies on the locator's default kind, which the check against
    // the source below reads.
    locator.kind = EvidenceLocator::Kind::event;
    locator.recordId = *read.recordId;
    locator.sequence = *read.sequence;
  } else {
    error = refuseForm();
    return std::nullopt;
  }
  const std::optional<std::uint32_t> documentId = findSource(environment, workspace, *read.sourceId, error);
  if (!documentId) return std::nullopt;
  const bool isFile = workspace.findEntryById(*documentId) != nullptr;
  const bool isEventLog = workspace.findEntry(*documentId) != nullptr;
  // Exactly one of the two lookups must succeed, and it must be the one for the claimed kind. A
  // "record" reference whose sourceId names an event log is refused here, before its offsets are
  // used as positions in a file.
  const bool fits =
      locator.kind == EvidenceLocator::Kind::record ? isFile && !isEventLog : isEventLog && !isFile;
  if (!fits) {
    error =
        toolError(ToolErrorCategory::InvalidArguments, u"The evidenceRef's kind does not match its source.");
    return std::nullopt;
  }
  locator.documentId = *documentId;
  return locator;
}

// The members must match the record form parseEvidenceRef accepts, where "generation" is required
// and "lineStart" may be absent on reading but is written in each reference.
void writeRecordRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                    std::uint64_t generation, std::uint64_t recordStart, std::uint64_t lineStart) {
  out.beginObject().textMember("kind", "record").member("sourceId", sourceIdOf(environment, documentId));
  out.numberMember("generation", generation).numberMember("recordStart", recordStart);
  out.numberMember("lineStart", lineStart).endObject();
}

// Carries the search number and source index in place of sourceId and generation. Adding either of
// those would make searchedFileLocator refuse the reference.
void writeSearchedRecordRef(JsonOut& out, std::uint64_t searchId, std::uint32_t sourceIndex,
                            std::uint64_t recordStart, std::uint64_t lineStart) {
  out.beginObject().textMember("kind", "record").numberMember("searchId", searchId);
  out.numberMember("source", sourceIndex).numberMember("recordStart", recordStart);
  out.numberMember("lineStart", lineStart).endObject();
}

// Writes both the record id and the sequence, since parsing refuses an event reference that lacks
// one of them.
void writeEventRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                   std::uint64_t generation, std::uint64_t recordId, std::uint64_t sequence) {
  out.beginObject().textMember("kind", "event").member("sourceId", sourceIdOf(environment, documentId));
  out.numberMember("generation", generation).numberMember("recordId", recordId);
  out.numberMember("sequence", sequence).endObject();
}

}  // namespace qv::mcp::detail
