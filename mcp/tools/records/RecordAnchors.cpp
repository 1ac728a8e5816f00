/*
 * Turns the ways of naming a record into one RecordAnchor, and turns an anchor into the answer of
 * a single record. An evidenceRef, a sourceId with a position, and the tab in front each have a
 * function that returns an anchor, or nothing with the reason in error. A file anchor holds a byte
 * position and, when known, a line number; an event anchor holds the event's sequence in its tab.
 * writeRecordAnswer reads the record afresh at that anchor and adds a new evidenceRef, which can
 * be given back later. The header writers fill an object their caller has already opened.
 */
#include "mcp/tools/records/RecordAnchors.h"
#include "mcp/tools/records/FollowedSource.h"

#include "core/base/Format.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/EventRecords.h"
#include "mcp/tools/blocks/RecordReading.h"
#include "mcp/tools/blocks/SourceCapabilities.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// A line number is an extra, not a need: when the session cannot tell it, the anchor stays valid
// by its position, lineKnown stays unset and the answer leaves the line out.
void setLine(DocumentSession& session, RecordAnchor& anchor) {
  if (const std::optional<std::uint64_t> line = session.lineNumberAt(anchor.position)) {
    anchor.line = *line;
    anchor.lineKnown = true;
  }
}

// Expects that the caller has made sure one position was given. If line and byteOffset both came
// through, line would win, and with neither the byteOffset message is the result.
std::optional<RecordAnchor> fileAnchorFromArguments(const Arguments& arguments, DocumentSession& session,
                                                    std::uint32_t documentId, ToolError& error) {
  // Tested first, so a recordId given for a file is told what it is for instead of getting a
  // message about a byteOffset nobody sent.
  if (arguments.find("recordId")) {
    error =
        toolError(ToolErrorCategory::InvalidArguments,
                  u"\"recordId\" names an event; this source is a file - give \"line\" or \"byteOffset\".");
    return std::nullopt;
  }
  RecordAnchor anchor;
  anchor.documentId = documentId;
  if (const JsonNode* lineNode = arguments.find("line")) {
    const std::optional<std::int64_t> line = parseDigits(lineNode);
    if (!line || *line < 1) {
      error = toolError(ToolErrorCategory::InvalidArguments, u"\"line\" must be a line number (1 or more).");
      return std::nullopt;
    }
    const Result<std::optional<std::uint64_t>> offset =
        session.offsetOfLine(static_cast<std::uint64_t>(*line));
    // Two things can go wrong: the lookup itself fails, or it works and has no such line. Both are
    // reported as unavailable rather than as a bad argument, because the same line may be found
    // once more of the file is indexed.
    if (!offset || !*offset) {
      error = toolError(
          ToolErrorCategory::Unavailable,
          format(u"Line {} is past the end of the file, or beyond what Varnek has indexed so far - give a "
                 u"byteOffset, or ask again once the file is indexed.",
                 *line));
      return std::nullopt;
    }
    anchor.position = **offset;
    anchor.line = static_cast<std::uint64_t>(*line);
    anchor.lineKnown = true;
    anchor.by = "line";
    return anchor;
  }
  // The end of the data is itself accepted: with 100 bytes of data, 0 to 100 pass and 101 is
  // refused. The message names the current end, so the client can correct the offset.
  const std::uint64_t end = session.scanner().dataEnd();
  const std::optional<std::int64_t> offset = parseDigits(arguments.find("byteOffset"));
  if (!offset || static_cast<std::uint64_t>(*offset) > end) {
    error = toolError(ToolErrorCategory::InvalidArguments,
                      format(u"\"byteOffset\" must be a byte position in the file (0 to {}).", end));
    return std::nullopt;
  }
  // The offset is kept as asked, even in the middle of a line; finding the record around it is
  // left to the reading step.
  anchor.position = static_cast<std::uint64_t>(*offset);
  anchor.by = "byteOffset";
  setLine(session, anchor);
  return anchor;
}

}  // namespace

// Checks a reference against what its tab holds now. The two kinds are treated differently: a
// file's positions mean nothing once its generation has changed, so there is no second try, while
// an event has a record ID by which it can be looked for again.
std::optional<RecordAnchor> anchorFromEvidenceRef(const EvidenceLocator& locator, Workspace& workspace,
                                                  ToolError& error) {
  RecordAnchor anchor;
  anchor.documentId = locator.documentId;
  anchor.by = "evidenceRef";
  if (locator.kind == EvidenceLocator::Kind::record) {
    DocumentSession* session = workspace.findEntryById(locator.documentId);
    const std::uint64_t end = session ? session->scanner().dataEnd() : 0;
    // The generation catches a file that was replaced or rotated; the comparisons with the end
    // also refuse a position that lies beyond the data now there. A missing session is refused by
    // the first test, so the 0 used for its end never matters.
    if (!session || session->generation() != locator.generation || end < locator.recordStart ||
        end < locator.lineStart) {
      error = toolError(
          ToolErrorCategory::StaleSource,
          u"This evidenceRef was made before the file changed (it was rotated, truncated or replaced "
          u"since) - "
          u"its positions no longer name the same records. Search again or get the current context.");
      return std::nullopt;
    }
    // The start of the line the reference was made for, not of the record: in an entry of several
    // lines the answer can then still point to that line.
    anchor.position = locator.lineStart;
    setLine(*session, anchor);
    return anchor;
  }
  anchor.isEvent = true;
  const EventLogSession* document = workspace.findEntry(locator.documentId);
  if (document && document->generation() == locator.generation) {
    const std::optional<LoadedEvent> event = loadedEvent(*document, locator.sequence);
    // A sequence is a place in the tab, so the event found there must also carry the reference's
    // record ID before it is taken as the same one.
    if (event && event->row.recordId == locator.recordId) {
      anchor.sequence = locator.sequence;
      return anchor;
    }
  }
  if (document) {
    // Reached when the generation differs or the sequence no longer leads to the event. The tab
    // may have loaded the event again at another place, so the anchor takes its present sequence,
    // and foundAgainByRecordId lets the answer say how it was found.
    if (const std::optional<LoadedEvent> event = loadedEventByRecordId(*document, locator.recordId)) {
      anchor.sequence = event->row.sequence;
      anchor.foundAgainByRecordId = true;
      return anchor;
    }
  }
  error =
      toolError(ToolErrorCategory::StaleSource,
                u"This event is not loaded in its tab any more (the tab was reloaded with other events).");
  return std::nullopt;
}

// The kind of the source decides which position it takes: a file takes line or byteOffset, an
// event log takes recordId, and a Metrics View has no records to offer.
std::optional<RecordAnchor> anchorFromSourceId(const Arguments& arguments,
                                               const InvestigationEnvironment& environment,
                                               Workspace& workspace, ToolError& error) {
  const JsonNode* sourceId = arguments.find("sourceId");
  if (!sourceId || sourceId->kind != JsonKind::String) {
    error = toolError(ToolErrorCategory::InvalidArguments, u"\"sourceId\" must be a string.");
    return std::nullopt;
  }
  const std::optional<std::uint32_t> documentId =
      findReadableSource(environment, workspace, sourceId->text, error);
  // findReadableSource has already put its reason in error, whether the id is unknown or the file
  // may not be given.
  if (!documentId) return std::nullopt;
  if (DocumentSession* session = workspace.findEntryById(*documentId))
    return fileAnchorFromArguments(arguments, *session, *documentId, error);
  if (const EventLogSession* document = workspace.findEntry(*documentId)) {
    const std::optional<std::int64_t> recordId = parseDigits(arguments.find("recordId"));
    if (!recordId) {
      error = toolError(
          ToolErrorCategory::InvalidArguments,
          u"An event log source takes \"recordId\" (an event's EventRecordID) - or use an evidenceRef.");
      return std::nullopt;
    }
    const std::optional<LoadedEvent> event =
        loadedEventByRecordId(*document, static_cast<std::uint64_t>(*recordId));
    // Only loaded events are searched, so an event that exists in the log but was not read into
    // the tab is reported as not found, and the message says as much.
    if (!event) {
      error = toolError(
          ToolErrorCategory::NotFound,
          u"No event with this record ID is loaded in the tab (it shows the events it read: history and "
          u"LIVE).");
      return std::nullopt;
    }
    RecordAnchor anchor;
    anchor.documentId = *documentId;
    anchor.isEvent = true;
    anchor.sequence = event->row.sequence;
    anchor.by = "recordId";
    return anchor;
  }
  error = toolError(ToolErrorCategory::Unsupported, u"A Metrics View has samples, not records.");
  return std::nullopt;
}

// Takes the place from the view in front: the caret for a file, the selected row for an event tab.
// No open tab and no selected event are both NoContext, which sets them apart from a wrong
// argument.
std::optional<RecordAnchor> currentAnchor(Workspace& workspace, ToolError& error) {
  const ViewState* view = workspace.activeView();
  if (!view) {
    error = toolError(ToolErrorCategory::NoContext, u"No tab is open in the Varnek window.");
    return std::nullopt;
  }
  RecordAnchor anchor;
  anchor.documentId = view->documentId;
  anchor.by = "current";
  if (DocumentSession* session = workspace.findEntryById(view->documentId)) {
    anchor.position = view->caret;
    setLine(*session, anchor);
    return anchor;
  }
  if (!workspace.findEntry(view->documentId)) {
    error = toolError(ToolErrorCategory::Unsupported,
                      u"The tab in front is a Metrics View: it has samples, not records.");
    return std::nullopt;
  }
  // A negative row means that nothing is selected. It has to be caught before the cast below,
  // which would turn -1 into a huge sequence.
  if (view->selectedRow < 0) {
    error = toolError(ToolErrorCategory::NoContext, u"No event is selected in the event tab in front.");
    return std::nullopt;
  }
  anchor.isEvent = true;
  anchor.sequence = static_cast<std::uint64_t>(view->selectedRow);
  return anchor;
}

ToolOutcome noWindowForRecords() {
  return makeToolError(ToolErrorCategory::Unavailable,
                       u"No Varnek window is running: there are no open sources to read records from.");
}

void writeFileRecordHeader(JsonOut& out, const InvestigationEnvironment& environment,
                           DocumentSession& session, const Workspace& workspace) {
  out.textMember("evidenceKind", "record").member("sourceId", sourceIdOf(environment, session.id()));
  out.member("sourceName", session.fileName()).member("path", session.path());
  out.member("formatId", session.formatIdText());
  out.member("formatName", formatNameOf(session, workspace.customFormats().get()));
  out.numberMember("generation", session.generation())
      .numberMember("formatGeneration", session.formatRevision());
}

// Kept apart from evidenceKind, so that the names of an event source can also be written where no
// single event is described. A saved log gives its path and a channel its name, never both.
void writeEventSourceNames(JsonOut& out, const InvestigationEnvironment& environment,
                           const EventLogSession& document) {
  out.member("sourceId", sourceIdOf(environment, document.id()));
  out.member("sourceName", eventChannelDisplayName(document.source()));
  out.member("uri", eventLogSourceUri(document.source()));
  if (document.source().kind == EventLogSourceKind::LogFile) {
    out.member("path", document.source().path);
  } else {
    out.member("channel", document.source().channel);
  }
  out.numberMember("generation", document.generation());
}

void writeEventSourceHeader(JsonOut& out, const InvestigationEnvironment& environment,
                            const EventLogSession& document) {
  out.textMember("evidenceKind", "event");
  writeEventSourceNames(out, environment, document);
}

// Everything that can fail is read before the object is opened, so the result is either a whole
// answer or a plain error, not half an object.
ToolOutcome writeRecordAnswer(const InvestigationEnvironment& environment, Workspace& workspace,
                              const RecordAnchor& anchor, const ContextLimits& limits) {
  JsonOut out;
  if (anchor.isEvent) {
    const EventLogSession* document = workspace.findEntry(anchor.documentId);
    const std::optional<LoadedEvent> event =
        document ? loadedEvent(*document, anchor.sequence) : std::nullopt;
    // The tab may be gone or may have dropped the event, so an anchor alone is no promise that
    // there is something to read.
    if (!event)
      return makeToolError(ToolErrorCategory::StaleSource, u"This event is not loaded in its tab any more.");
    out.beginObject();
    writeEventSourceHeader(out, environment, *document);
    out.key("requested").beginObject().textMember("by", anchor.by).endObject();
    if (anchor.foundAgainByRecordId) out.boolMember("foundAgainByRecordId", true);
    out.key("evidenceRef");
    // Written with the document's present generation and the event's present sequence. An event
    // found again through an old reference thus comes back with one that matches directly next
    // time.
    writeEventRef(out, environment, anchor.documentId, document->generation(), event->row.recordId,
                  event->row.sequence);
    out.key("event").beginObject();
    writeEventRecord(out, *event, eventRecordOf(*document, *event), limits);
    out.endObject().endObject();
    return setToolResult(std::move(out.text));
  }
  DocumentSession* session = workspace.findEntryById(anchor.documentId);
  if (!session) return makeToolError(ToolErrorCategory::Unavailable, u"The record could not be read.");
  const RecordSnapshot record = readRecordAt(*session, anchor.position);
  // The reader's own message is passed on when it has one; the general text only stands in for an
  // empty message.
  if (!record.ok)
    return makeToolError(ToolErrorCategory::Unavailable,
                         record.error.empty() ? u"The record could not be read." : record.error);
  out.beginObject();
  writeFileRecordHeader(out, environment, *session, workspace);
  out.key("requested").beginObject().textMember("by", anchor.by).numberMember("byteOffset", anchor.position);
  if (anchor.lineKnown) out.numberMember("line", anchor.line);
  out.endObject().key("evidenceRef");
  // Stores two places: where the whole record starts and where the asked line starts. For a stack
  // trace asked for by its fourth line the first is the top of the entry and the second the fourth
  // line, to which anchorFromEvidenceRef returns.
  writeRecordRef(out, environment, anchor.documentId, session->generation(), record.rangeStart,
                 lineStartAtCaret(*session, anchor.position, record));
  out.key("record").beginObject();
  std::optional<AskedLine> asked;
  // Without a known line number there is nothing to relate to the record's lines, so the body is
  // written with asked empty.
  if (anchor.lineKnown) asked = AskedLine{"lineInRecord", anchor.line};
  writeRecordBody(out, record, limits, asked);
  out.endObject().endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail
