/*
 * Builds the JSON answer for one search: its state, query, scope and counts, then on request a
 * page of results or sequences with the sources they came from. answerOrWait either answers at
 * once or hands back a PendingSearch, whose poll ends in the same writeSearchAnswer. While a page
 * is written, SourceStates decides once per source whether the searched content is still there,
 * and that decides which reference, match text and fields a result may carry. A FieldReading is
 * shared by all results of a page and holds its read budgets. Stored text is masked before it is
 * cut or written.
 */
#include "mcp/tools/search/SearchAnswer.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/EventRecords.h"
#include "mcp/tools/blocks/EvidenceRef.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/blocks/RecordReading.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/blocks/SearchNumbers.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/search/AccessFilter.h"
#include "mcp/tools/search/AnalysisAnswer.h"
#include "mcp/tools/search/SearchProtection.h"
#include "mcp/tools/search/SearchedValueBefore.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/RequestDescription.h"
#include "search/ledger/StorageKind.h"
#include "search/service/SearchService.h"
#include "sources/descriptor/SourceStillMatches.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

using scan::Counter;

}  // namespace

// There is no default label, so a compiler that checks enum switches can point out a new state.
// notRun leaves the switch and shares the final return with values outside the enum.
std::string_view searchStateName(SessionState state) {
  switch (state) {
    case SessionState::running:
      return "running";
    case SessionState::completed:
      return "completed";
    case SessionState::cancelled:
      return "cancelled";
    case SessionState::failed:
      return "failed";
    case SessionState::incomplete:
      return "incomplete";
    case SessionState::notRun:
      break;
  }
  return "notRun";
}

// Also names who pinned a search. Whatever is not the AI client is shown as the user.
std::string_view requesterName(SearchRequest::Requester requester) {
  return requester == SearchRequest::Requester::aiClient ? "aiClient" : "user";
}

namespace {

// A stored excerpt or match text for the answer: masked before it is cut, a secret an earlier cut left
// open included.
std::u16string cutText(std::u16string_view text, std::size_t bytes, bool& cut) {
  return prefixWithinUtf8Bytes(protectedExcerpt(text), bytes, cut);
}

// Decides whether the answer gets a "scope" object. A definition without a folder, history or
// archive source has none.
bool hasDiskSources(const SearchDefinition& definition) {
  return std::any_of(definition.sources.begin(), definition.sources.end(), [](const SearchSource& source) {
    return source.kind == SourceKind::folder || source.kind == SourceKind::history ||
           source.kind == SourceKind::archive;
  });
}

// "excluded" when every folder source says yes, "included" when none does, "mixed" otherwise.
std::string_view folderMix(const SearchDefinition& definition, bool (*says)(const SearchSource&),
                           std::string_view allSay, std::string_view noneSays) {
  // Only folder sources are counted. With three folders of which one says yes, saying is 1 and the
  // result is "mixed".
  std::size_t folders = 0;
  std::size_t saying = 0;
  for (const SearchSource& source : definition.sources) {
    if (source.kind != SourceKind::folder) continue;
    ++folders;
    if (says(source)) ++saying;
  }
  // With no folder at all both counts are 0 and this would return allSay, so writeScope asks only
  // after it has found a folder.
  if (saying == folders) return allSay;
  if (saying == 0) return noneSays;
  return "mixed";
}

// Tells the client how far the numbers reach, so that few or no matches are not taken as proof
// about content the search left out by its settings.
void writeScope(JsonOut& out, const SessionSummary& summary, const SearchDefinition& definition) {
  const scan::ScanCounters& counters = summary.totals.counters;
  out.key("scope").beginObject();
  const bool folders =
      std::any_of(definition.sources.begin(), definition.sources.end(),
                  [](const SearchSource& source) { return source.kind == SourceKind::folder; });
  if (folders) {
    out.textMember("compressedSources", folderMix(
                                            definition, [](const SearchSource& s) { return !s.compressed; },
                                            "excluded", "included"));
    out.textMember("archiveContents", folderMix(
                                          definition, [](const SearchSource& s) { return !s.archives; },
                                          "excluded", "included"));
    out.textMember("nestedArchives", "notSupported");
  }
  out.numberMember("filesSearched", counters[Counter::files])
      .numberMember("archivesSearched", counters[Counter::archives])
      .numberMember("archiveEntriesSearched", counters[Counter::archiveEntries])
      .numberMember("archiveEntriesListed", counters[Counter::archiveEntriesListed]);
  const std::uint64_t archivesOff = counters[Counter::archivesOff];
  out.numberMember("archivesExcludedByScope", archivesOff)
      .numberMember("compressedSourcesExcludedByScope", counters[Counter::compressedLogsOff])
      .numberMember("compressedBytesRead", counters[Counter::compressedBytesRead])
      .numberMember("decodedBytes", counters[Counter::decodedBytes]);
  // A stop of the decompression can go with a completed state. It is therefore checked on its own,
  // and declaredScopeComplete is true only if the search completed and nothing was cut short
  // there.
  const bool stopped = summary.totals.decompressionStopped;
  if (stopped) out.boolMember("decompressionBudgetStopped", true);
  out.boolMember("declaredScopeComplete", summary.state == SessionState::completed && !stopped);
  // The hint appears only if archives were left out. With one archive and no match it says that 1
  // archive container in the folder was outside the scope and that these 0 matches say nothing
  // about it.
  if (archivesOff > 0) {
    const bool one = archivesOff == 1;
    const std::uint64_t matches = counters[Counter::matches];
    out.boolMember("canIncludeArchives", true);
    out.textMember(
        "hint",
        fmt::format(
            "{} archive container{} in the folder {} outside this scope (\"archives\":false) - {} say "
            "nothing about {}. If they matter: the same folder source with \"archives\":true, narrowed "
            "with \"entryInclude\" (\"*.log\"); \"estimateOnly\":true first shows what that would read. "
            "Never unpack them yourself.",
            archivesOff, one ? "" : "s", one ? "was" : "were",
            matches == 0 ? "these 0 matches" : "these matches", one ? "it" : "them"));
  }
  out.endObject();
}

void writeCounts(JsonOut& out, const SessionSummary& summary) {
  const SessionTotals& totals = summary.totals;
  const scan::ScanCounters& counters = totals.counters;
  out.key("counts").beginObject();
  // "stored" counts single hits in a sequence search too, where it equals "sequenceMembers" below.
  // The number of stored sequences comes with the page, as "storedSequences".
  out.numberMember("matches", counters[Counter::matches])
      .numberMember("stored", summary.sequenceSearch ? summary.hitsStored : summary.stored)
      .boolMember("resultsTruncated", summary.truncated)
      .numberMember("sourcesTotal", totals.sources)
      .numberMember("sourcesDone", totals.sourcesDone)
      .numberMember("sourcesIncomplete", totals.sourcesIncomplete)
      .numberMember("recordsScanned", counters[Counter::recordsSearched])
      .numberMember("linesScanned", counters[Counter::linesSearched])
      .numberMember("bytesScanned", counters[Counter::bytesSearched])
      .numberMember("bytesTotal", totals.scopeBytes);
  // These conditions are written only when they occurred, so a missing name means zero. The names
  // are part of the answer and differ from the enumerators, so each pair has to be kept together
  // when one of them changes.
  const std::pair<std::string_view, Counter> whenAboveZero[] = {
      {"regexLimitHits", Counter::linesOverRegexLimit},
      {"partialRecords", Counter::recordsCutUndecided},
      {"recordsTooLargeForFields", Counter::recordsTooLargeForFields},
      {"timeIncomparable", Counter::undatedRecords},
      {"eventsWithoutMessage", Counter::eventsWithoutMessage},
      {"staleParentResults", Counter::parentResultsUnchecked},
  };
  for (const auto& [name, counter] : whenAboveZero) {
    if (counters[counter] > 0) out.numberMember(name, counters[counter]);
  }
  // Step and window counts have a meaning only for a sequence search. The undated and keyless
  // items follow the rule of the table above and appear only when there are some.
  if (summary.sequenceSearch) {
    const scan::SequenceCounters& sequence = totals.sequence;
    out.numberMember("sequenceMembers", summary.hitsStored)
        .numberMember("anchors", sequence.firstStepItems)
        .numberMember("candidates", sequence.candidates)
        .numberMember("comparisons", sequence.comparisons)
        .numberMember("outsideWindows", sequence.recordsOutsideWindows);
    if (sequence.undatedItems > 0) out.numberMember("undated", sequence.undatedItems);
    if (sequence.keylessItems > 0) out.numberMember("missingKey", sequence.keylessItems);
  }
  out.endObject();
}

// `withPage`: the page's list of sources follows, so the text naming them is left out (an object never
// holds one name twice).
void writeSearchState(JsonOut& out, const SessionSummary& summary, bool withPage) {
  // Reads the numeric value of the state, so this line depends on the order of the enumerators in
  // SessionState. Moving or inserting one there changes what counts as finished.
  const bool finished = static_cast<std::uint8_t>(summary.state) > 1;
  // evidenceMayBeMissing is false in one case only, a completed search whose results were not
  // truncated. A running, cancelled or failed search leaves it true however many matches it has.
  out.numberMember("searchId", summary.id)
      .textMember("state", searchStateName(summary.state))
      .boolMember("finished", finished)
      .boolMember("evidenceMayBeMissing", !(summary.state == SessionState::completed && !summary.truncated))
      .textMember("requestedBy", requesterName(summary.request.requester))
      .boolMember("pinned", summary.pinned);
  // A search can be closed for room only if it is neither pinned nor leased, so the warning and
  // its limit are left out in both of those cases.
  if (summary.pinned) {
    out.textMember("pinnedBy", requesterName(summary.pinnedBy))
        .boolMember("keptAcrossRestart", summary.pinnedSaved);
  } else if (!summary.leased) {
    out.boolMember("mayBeClosedForRoom", true).numberMember("aiClientUnpinnedLimit", kAiClientUnpinnedLimit);
  }
  if (summary.leased) out.boolMember("inUseByEvidenceCapture", true);
  if (summary.parent != 0) out.numberMember("parentSearchId", summary.parent);
  out.member("query", describeQuery(summary.request, summary.regexDialect));
  if (const auto& definition = summary.request.definition) {
    if (!withPage) out.member("sources", describeSources(*definition));
    const std::string json = utf16ToUtf8(writeSearchDefinitionJson(*definition));
    // The JSON is inserted as it is, without quoting, so it must be whole: a definition over the
    // limit is left out, never cut. The "query" text written above still describes the search.
    if (json.size() <= kDefinitionBytes) out.key("definition").raw(json);
    if (hasDiskSources(*definition)) writeScope(out, summary, *definition);
  }
  if (!summary.regexDialect.empty()) out.member("regexDialect", summary.regexDialect);
  if (!summary.request.savedSearchId.empty()) {
    out.key("savedSearch").beginObject().member("id", summary.request.savedSearchId);
    out.numberMember("version", summary.request.savedSearchVersion).endObject();
  }
  if (!summary.statusText.empty()) out.member("message", summary.statusText);
  if (!summary.summary.empty()) out.member("summary", summary.summary);
  writeCounts(out, summary);
  // The check for a scope above zero also guards the division. 150 of 600 bytes gives 0.25, and
  // 700 of 600 is held at 1.0, because the bytes read may pass the total.
  if (summary.state == SessionState::running && summary.totals.scopeBytes > 0) {
    const double done = static_cast<double>(summary.totals.counters[Counter::bytesSearched]) /
                        static_cast<double>(summary.totals.scopeBytes);
    out.key("progress").real(std::min(done, 1.0));
  }
  if (summary.started != 0) out.textMember("startedAt", formatIsoUtc(summary.started));
  // Only a completed search gets this time. One that was cancelled or failed has ended too, but
  // its end must not read as a completion.
  if (summary.state == SessionState::completed && summary.finished != 0)
    out.textMember("completedAt", formatIsoUtc(summary.finished));
}

// Lists the searches that were closed in favour of this one, so a client learns that numbers it
// still holds are gone. Without such closures the key is left out.
void writeClosures(JsonOut& out, const SearchService& service, std::uint64_t number) {
  const std::vector<ClosureRecord> closures = service.closuresFor(number);
  if (closures.empty()) return;
  out.key("closedToMakeRoom").beginArray();
  for (const ClosureRecord& closure : closures) {
    out.beginObject().numberMember("searchId", closure.session);
    out.textMember("reason", closure.reason == ClosureReason::aiClientUnpinnedLimit ? "aiClientUnpinnedLimit"
                                                                                    : "keptSessionsLimit");
    out.endObject();
  }
  out.endArray();
}

// Whether each result source is still what was searched, decided once per source and answer.
class SourceStates {
 public:
  // Keeps references to the service and the workspace, so an object of this class must stay within
  // the call that writes the answer.
  SourceStates(const SearchService& service, Workspace& workspace, std::uint64_t number)
      : service_(service), workspace_(workspace), number_(number) {}

  // A file source ends up in one of four cases: open with the same content (open is set), open
  // with other content (openNow and changed, open null), not open but unchanged on disk
  // (fileStillMatches), or neither. Only the first and the third give a result a reference. An
  // event source uses events and openNow alone.
  struct State {
    qv::SourceRecord record;
    DocumentSession* open = nullptr;          // the tab that still shows what was searched
    const EventLogSession* events = nullptr;  // the event-log tab that was searched, while open
    bool openNow = false;
    bool changed = false;
    bool fileStillMatches = false;
  };

  // The returned pointer stays valid while further sources are added, because a std::map does not
  // move its elements. Null means the service holds no record of the source. That outcome is not
  // remembered, and the callers skip the result.
  const State* of(std::int32_t source) {
    auto found = states_.find(source);
    if (found != states_.end()) return &found->second;
    std::optional<qv::SourceRecord> record = service_.sourceRecord(number_, source);
    if (!record) return nullptr;
    State state;
    state.record = std::move(*record);
    if (state.record.documentId != 0 && !state.record.event) {
      DocumentSession* document =
          workspace_.findEntryById(static_cast<std::uint32_t>(state.record.documentId));
      state.openNow = document != nullptr && document->isOpen();
      // A tab that was reloaded since the search has another generation. Its offsets no longer
      // fit, so open stays null and results are not read from the new content.
      state.changed = state.openNow && document->generation() != state.record.contentGeneration;
      if (state.openNow && !state.changed) state.open = document;
    } else if (state.record.event) {
      if (state.record.documentId != 0)
        state.events = workspace_.findEntry(static_cast<std::uint32_t>(state.record.documentId));
      // For an event log only the presence of the tab is decided here. Whether a single event is
      // still in it is checked per result in writeResult.
      state.openNow = state.events != nullptr;
    }
    // The disk is asked only when no tab holds the document. A file open with changed content is
    // already decided and must not be taken up again through its file.
    if (!state.openNow && !state.record.event) {
      state.fileStillMatches =
          sourceStillMatches(state.record.isArchiveMember() ? state.record.archivePath : state.record.path,
                             state.record.identity, state.record.size);
    }
    return &states_.emplace(source, std::move(state)).first->second;
  }

  const std::map<std::int32_t, State>& all() const { return states_; }

 private:
  const SearchService& service_;
  Workspace& workspace_;
  std::uint64_t number_;
  std::map<std::int32_t, State> states_;
};

// Records are parsed for their fields only up to this many bytes of record text per answer.
constexpr std::uint64_t kFieldReadBytes = 8'388'608;
constexpr ContextLimits kResultFieldLimits{0, 256, 8'192};

// One object serves a whole page and is passed by reference from result to result. A fresh one per
// result would start the budgets again each time.
struct FieldReading {
  std::uint64_t bytesRead = 0;
  bool skipped = false;
  // The record before a result of a file no tab shows is read again as the search read it.
  std::shared_ptr<const FileAccessFilter> accessFilter;
  ProbeOptions probe;
  ValueBeforeBudget valueBefore;
};

FieldReading answerReading(const InvestigationEnvironment& environment, const SearchService& service,
                           std::uint64_t number) {
  FieldReading reading;
  reading.accessFilter = aiAccessFilter(environment);
  // The probe options come from the search's own session. If the session is gone, the defaults of
  // ProbeOptions stay in place.
  if (const auto session = service.findSession(number)) reading.probe = session->openOptions.probe;
  return reading;
}

// "severity" and the record's fields, or only the named ones as "values", while the read budget lasts.
void writeResultFields(JsonOut& out, const RecordSnapshot& record, const PagingOptions& paging,
                       FieldReading& reading) {
  // The limit is tested before a record is counted, so the one that crosses it is still written.
  // At 8,388,000 bytes a record of 10,000 gets its fields, and the next result, at 8,398,000, does
  // not. skipped then becomes "fieldsSkipped" at the end of the page.
  if (reading.bytesRead > kFieldReadBytes) {
    reading.skipped = true;
    return;
  }
  if (!record.ok) return;
  reading.bytesRead += record.rangeEnd - record.rangeStart;
  const std::u16string severity = recordSeverity(record);
  if (!severity.empty()) out.member("severity", severity);
  // No names asked for means all fields, within kResultFieldLimits. With names, only these are
  // written.
  if (paging.fields.empty()) {
    writeFields(out, record.fields, kResultFieldLimits);
    return;
  }
  out.key("values").beginObject();
  for (const std::u16string& name : paging.fields) {
    out.key(utf16ToUtf8(name));
    const auto field = std::find_if(record.fields.begin(), record.fields.end(),
                                    [&name](const RecordSnapshot::Field& f) { return f.name == name; });
    // A field the record lacks is written as null, so each requested name appears under "values"
    // and absence differs from an empty value. If a record repeats a name, the first one is taken.
    if (field == record.fields.end()) {
      out.null();
    } else {
      out.string(field->value);
    }
  }
  out.endObject();
}

// The matched bytes of an open, unchanged file decoded as the tab decodes them; empty for a match
// longer than a preview may be or one that cannot be read.
std::u16string matchedText(DocumentSession& document, const ResultEntry& hit) {
  // The first test also protects the subtraction, which would wrap around for an end before the
  // begin.
  if (hit.end <= hit.begin || hit.end - hit.begin > kPreviewBytes) return {};
  std::vector<std::uint8_t> bytes;
  LineScanner& scanner = document.scanner();
  // A read that returns fewer bytes than asked counts as failed, so part of a match is never shown
  // as the whole.
  if (!scanner.readBytes(hit.begin, hit.end, bytes) || bytes.size() != hit.end - hit.begin) return {};
  std::u16string text;
  decodeLineBytes(scanner.encoding(), bytes, text);
  return text;
}

// A result of a plain search, a result of a sequence search listed by index, or a member of a sequence.
enum class ResultRole : std::uint8_t { plain, ofSequenceSearch, sequenceMember };

// Writes one result in this order: its place in the list, its position and reference, staleness,
// time, preview and fields. What it may contain follows from the state of its source. Offsets and
// time are written even when the content is gone, but a stale result gets no evidence reference.
void writeResult(JsonOut& out, const InvestigationEnvironment& environment, const ResultEntry& hit,
                 const SourceStates::State& state, std::uint64_t number, const PagingOptions& paging,
                 FieldReading& reading, ResultRole role) {
  out.beginObject();
  if (role == ResultRole::sequenceMember) {
    // Steps are stored from 0 and shown from 1, so the first step of a sequence appears as 1. A
    // member has no index of its own, as the index belongs to the sequence around it.
    out.numberMember("step", hit.step + 1u)
        .textMember("evidenceKind", state.record.event ? "event" : "record");
  } else {
    out.numberMember("index", hit.index);
  }
  out.intMember("source", hit.source);
  // A negative group marks a hit that belongs to no sequence, and both members are then left out.
  if (role == ResultRole::ofSequenceSearch && hit.group >= 0)
    out.intMember("sequence", hit.group).numberMember("step", hit.step + 1u);
  bool stale = false;
  bool previewCut = false;
  // The whole record is read before its preview: a secret may start on a line before the one shown.
  const bool readsRecord =
      state.open && !state.record.event && (paging.preview || paging.withFields || !paging.fields.empty());
  // The snapshot is kept for writeResultFields at the end, so preview and fields share one reading
  // of the record.
  const RecordSnapshot record = readsRecord ? readRecordAt(*state.open, hit.recordStart) : RecordSnapshot{};
  // Without a tab that still shows the file, its value may stand alone on the hit's line: the record
  // before is read from the file first, and a preview it cannot be read for is not shown.
  const bool previewWithheld =
      paging.preview && !state.record.event && !state.open && hit.recordStart != 0 &&
      !(state.fileStillMatches && noteSearchedValueLeftBefore(reading.accessFilter, state.record,
                                                              reading.probe, hit, reading.valueBefore));
  // The preview is masked here, before the answer is: the match text that showed a secret in the preview
  // must go too, and only the unmasked preview tells.
  const std::u16string preview =
      paging.preview && !previewWithheld ? cutText(hit.text, kPreviewBytes, previewCut) : u"";
  // The preview given here is the masked one and hit.text the unmasked one, because the difference
  // between them shows what was hidden. Without a preview there is nothing to compare, and the
  // text, masked by the callers, passes unchanged.
  const auto shownMatch = [&](std::u16string_view matchText) {
    return paging.preview ? protectedMatchText(matchText, hit.text, preview) : std::u16string(matchText);
  };
  if (state.record.event) {
    constexpr std::string_view kEventFields[] = {"message", "provider", "eventId", "level"};
    out.numberMember("recordId", hit.eventId);
    // The stored number is an index into the table, so 2 is written as "eventId". A number past
    // its end leaves the member out instead of reading beyond the table.
    if (hit.eventField < std::size(kEventFields)) out.textMember("field", kEventFields[hit.eventField]);
    if (!hit.extraText.empty()) {
      bool cut = false;
      out.member("matchText", shownMatch(cutText(hit.extraText, kPreviewBytes, cut)));
    }
    // The event's own members only while the tab still holds it; an event gone from the tab is stale.
    const std::optional<LoadedEvent> event =
        state.events != nullptr ? loadedEvent(*state.events, hit.eventSeq) : std::nullopt;
    // A sequence number alone is not enough, since the tab may hold another event there by now.
    // The record id has to agree too. The test for a missing event stands first because the second
    // one reads it.
    stale = !event || event->row.recordId != hit.eventId;
    if (!stale) {
      out.numberMember("eventId", event->row.eventId).numberMember("level", event->row.level);
      out.member("levelName", eventLevelText(event->row.level)).member("provider", event->provider);
      writeEventRef(out.key("evidenceRef"), environment, static_cast<std::uint32_t>(state.record.documentId),
                    state.record.contentGeneration, hit.eventId, hit.eventSeq);
    }
  } else {
    out.numberMember("recordStart", hit.recordStart).numberMember("lineStart", hit.lineStart);
    // A result with an empty byte range has no matched text of its own. It still has its record,
    // so only "match" and "matchText" are left out.
    const bool textMatch = hit.end > hit.begin;
    out.boolMember("textMatch", textMatch);
    if (textMatch) {
      out.key("match")
          .beginObject()
          .numberMember("byteBegin", hit.begin)
          .numberMember("byteEnd", hit.end)
          .endObject();
    }
    if (state.open) {
      const std::u16string matched = textMatch ? matchedText(*state.open, hit) : std::u16string();
      // The matched text is read from the file and not from the stored excerpt, so it is masked
      // here first. An empty one, from a match that is too long or unreadable, is left out.
      if (!matched.empty()) out.member("matchText", shownMatch(protectedExcerpt(matched)));
      if (const auto line = state.open->lineNumberAt(hit.lineStart)) out.numberMember("line", *line);
      out.key("evidenceRef");
      // The reference takes the generation of the open tab. It equals that of the search, since
      // open is set only when the two agree.
      writeRecordRef(out, environment, static_cast<std::uint32_t>(state.record.documentId),
                     state.open->generation(), hit.recordStart, hit.lineStart);
    } else if (!state.openNow && state.fileStillMatches) {
      // A file the search read itself: the line the scan counted to.
      if (hit.line != 0) out.numberMember("line", hit.line);
      out.key("evidenceRef");
      writeSearchedRecordRef(out, number, static_cast<std::uint32_t>(hit.source), hit.recordStart,
                             hit.lineStart);
    } else {
      // Reached when the tab shows other content, or when no tab is open and the file no longer
      // matches. The offsets above then describe content that is gone.
      stale = true;
    }
  }
  out.boolMember("stale", stale);
  out.key("time");
  writeTimeTarget(out, hit.time);
  if (paging.preview) {
    out.member("preview", preview);
    if (previewCut) out.boolMember("previewTruncated", true);
    if (previewWithheld) out.boolMember("previewWithheld", true);
  }
  // Fields need the record read from the open tab, so a result of a file without one has none even
  // if they were asked for.
  if (state.open && (paging.withFields || !paging.fields.empty()))
    writeResultFields(out, record, paging, reading);
  out.endObject();
}

// Receives only sources with at least one result on the page. The map is ordered by index, and
// that index is the "source" number of the results, so a reader can join the two.
void writePageSources(JsonOut& out, const InvestigationEnvironment& environment,
                      const std::map<std::int32_t, SourceStates::State>& written) {
  out.key("sources").beginArray();
  for (const auto& [index, state] : written) {
    const qv::SourceRecord& record = state.record;
    out.beginObject().intMember("index", index).textMember("kind", record.event ? "eventlog" : "file");
    out.member("name", record.displayName).member(record.event ? "uri" : "path", record.path);
    if (const std::optional<SourceStorage> storage = resultSourceStorage(record)) {
      out.member("storageKind", storageKindName(storage->kind));
      out.member("archiveFormat", archiveFormatName(storage->archive));
      out.member("container", storage->container);
      if (!storage->entry.empty()) out.member("entry", storage->entry);
    }
    if (!record.formatId.empty()) out.member("formatId", record.formatId);
    out.boolMember("open", state.openNow);
    // A sourceId is given for a tab with changed content as well: it names the document, not the
    // content. "changedSinceSearch" tells the difference.
    if (state.openNow)
      out.member("sourceId", sourceIdOf(environment, static_cast<std::uint32_t>(record.documentId)));
    out.boolMember("changedSinceSearch", state.changed);
    out.endObject();
  }
  out.endArray();
}

// Where a page stands among what the search stored: its first position, what it holds, the total.
struct PageCounts {
  std::uint64_t offset = 0;
  std::uint64_t returned = 0;
  std::string_view storedName;
  std::uint64_t stored = 0;
};

// The page's sources, then its counts and whether more follows.
void writePageEnd(JsonOut& out, const InvestigationEnvironment& environment,
                  const std::map<std::int32_t, SourceStates::State>& written, const FieldReading& reading,
                  const PageCounts& counts, bool running) {
  writePageSources(out, environment, written);
  if (reading.skipped) out.boolMember("fieldsSkipped", true);
  // With offset 40, 20 returned and 60 stored, nextOffset is 60 and hasMore is false once the
  // search has ended. While it runs, hasMore stays true, as more may still be stored.
  const std::uint64_t next = counts.offset + counts.returned;
  out.numberMember("offset", counts.offset)
      .numberMember("returnedCount", counts.returned)
      .numberMember(counts.storedName, counts.stored)
      .numberMember("nextOffset", next)
      .boolMember("hasMore", next < counts.stored || running);
}

void writeResultPage(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                     const SessionSummary& summary, const PagingOptions& paging) {
  const SearchService& service = workspace.searchService();
  const SearchService::HitPage page = service.viewPage(summary.id, paging.offset);
  SourceStates states(service, workspace, summary.id);
  std::map<std::int32_t, SourceStates::State> written;
  std::uint64_t returned = 0;
  FieldReading reading = answerReading(environment, service, summary.id);
  out.key("results").beginArray();
  for (const ResultEntry& hit : page.hits) {
    // The size is tested before each result, so a result is always written whole and the text may
    // pass the limit by the last one. The state and counts written earlier are part of that size.
    if (returned >= paging.maxResults || out.text.size() > kResultPageBytes) break;
    const SourceStates::State* state = states.of(hit.source);
    if (!state) continue;
    writeResult(out, environment, hit, *state, summary.id, paging, reading,
                summary.sequenceSearch ? ResultRole::ofSequenceSearch : ResultRole::plain);
    // The first result of a source adds it, and later ones leave the entry as it is. A source
    // whose results were not reached is not listed.
    written.emplace(hit.source, *state);
    ++returned;
  }
  out.endArray();
  writePageEnd(out, environment, written, reading, {paging.offset, returned, "stored", page.total},
               summary.state == SessionState::running);
}

// Sequences stop once the answer passes this many bytes.
constexpr std::size_t kSequencePageBytes = 229'376;

void writeSequencePage(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                       const SessionSummary& summary, const PagingOptions& paging) {
  const SearchService& service = workspace.searchService();
  const SequencePage page = service.resultPage(summary.id, paging.offset, paging.maxResults);
  SourceStates states(service, workspace, summary.id);
  std::map<std::int32_t, SourceStates::State> written;
  std::uint64_t returned = 0;
  bool cut = false;
  FieldReading reading = answerReading(environment, service, summary.id);
  out.key("sequences").beginArray();
  for (const SequencePageEntry& sequence : page.sequences) {
    if (returned >= paging.maxResults) break;
    // Tested only between sequences, so a sequence is never split over two pages. The flag is
    // written at the end and tells a page shortened by size from one that reached its maximum
    // count.
    if (out.text.size() > kSequencePageBytes) {
      cut = true;
      break;
    }
    out.beginObject().numberMember("index", sequence.index);
    out.member("start", formatIsoUtcMillis(sequence.start)).member("end", formatIsoUtcMillis(sequence.end));
    // The times count in steps of which 10,000 make a millisecond, so a difference of 25,000,000
    // gives 2500. The division drops the rest: 19,999 gives 1.
    out.intMember("durationMs", (sequence.end - sequence.start) / 10'000);
    out.key("correlation").beginArray();
    for (const std::u16string& key : sequence.keys) out.string(key);
    out.endArray().key("members").beginArray();
    for (const ResultEntry& member : sequence.members) {
      const SourceStates::State* state = states.of(member.source);
      // Only the member without a source record is left out. The sequence around it stays and
      // still counts as returned.
      if (!state) continue;
      writeResult(out, environment, member, *state, summary.id, paging, reading, ResultRole::sequenceMember);
      written.emplace(member.source, *state);
    }
    out.endArray().endObject();
    ++returned;
  }
  out.endArray();
  writePageEnd(out, environment, written, reading, {paging.offset, returned, "storedSequences", page.total},
               summary.state == SessionState::running);
  if (cut) out.boolMember("truncatedByResponseBudget", true);
}

}  // namespace

// Gives a storage only for a file inside an archive. Event logs and plain files yield none, and
// writePageSources then writes no container members for them.
std::optional<SourceStorage> resultSourceStorage(const qv::SourceRecord& source) {
  if (source.event || !source.isArchiveMember()) return std::nullopt;
  SourceStorage storage;
  storage.kind = storageKindOfArchive(source.archiveKind);
  storage.archive = source.archiveKind;
  storage.container = source.archivePath;
  storage.entry = source.entryName;
  storage.containerIdentity = source.containerIdentity;
  storage.size = source.size;
  return storage;
}

ToolOutcome noWindowForSearch() {
  return makeToolError(ToolErrorCategory::Unavailable,
                       u"No Varnek window is running: there are no open sources to search.");
}

// Fills the outcome with either the whole answer or an error, never a part: the JSON is built in a
// local object and handed over at the end.
void writeSearchAnswer(ToolOutcome& outcome, const InvestigationEnvironment& environment,
                       Workspace& workspace, std::uint64_t number, const PagingOptions& paging) {
  SearchService& service = workspace.searchService();
  // One summary is taken and used for state, counts and the choice of page, so these parts agree
  // even if the search moves on meanwhile.
  const std::optional<SessionSummary> summary = service.summaryText(number);
  if (!summary) {
    outcome = toolErrorFromError(searchByNumber(workspace, number));
    return;
  }
  JsonOut out;
  out.beginObject();
  // The flag must be the same condition that writes a page below. Both places use the key
  // "sources", and this one gives way when the page brings its list.
  writeSearchState(out, *summary, paging.maxResults > 0);
  writeClosures(out, service, number);
  if (summary->pinned) writeSearchProtection(out, environment, workspace, *summary);
  if (const auto analysis = service.analysisSnapshot(number)) {
    out.key("aggregate").beginObject();
    writeAnalysis(out, environment, workspace, *analysis, true);
    out.endObject();
  }
  // With a maximum of 0 the client gets state and counts only, and no result is read.
  if (paging.maxResults > 0) {
    if (summary->sequenceSearch) {
      writeSequencePage(out, environment, workspace, *summary, paging);
    } else {
      writeResultPage(out, environment, workspace, *summary, paging);
    }
  }
  out.endObject();
  outcome = setToolResult(std::move(out.text));
}

// Waits only if time was granted and the session exists and still runs. In the other cases the
// answer is written now, including the error for an unknown number.
ToolStart answerOrWait(const InvestigationEnvironment& environment, Workspace& workspace,
                       std::uint64_t number, const PagingOptions& paging, std::uint32_t waitMs) {
  const auto session = workspace.searchService().findSession(number);
  if (waitMs > 0 && session && session->isRunning())
    return ToolStart(std::make_unique<PendingSearch>(environment, number, paging, waitMs));
  ToolOutcome outcome;
  writeSearchAnswer(outcome, environment, workspace, number, paging);
  return ToolStart(std::move(outcome));
}

// The environment and paging are kept by value, as this object outlives the call that made it. The
// workspace is not kept but passed to each poll, because the window may be gone by then.
PendingSearch::PendingSearch(InvestigationEnvironment environment, std::uint64_t number, PagingOptions paging,
                             std::uint32_t waitMs)
    : PendingTool(waitMs),
      environment_(std::move(environment)),
      number_(number),
      paging_(std::move(paging)) {}

// An empty return means keep waiting. A finished search, a closed one, a passed deadline and a
// cancel all lead to an answer, and after a deadline or cancel it may still report the state
// "running".
std::optional<ToolOutcome> PendingSearch::poll(Workspace* workspace, bool deadlinePassed) {
  if (!workspace) return noWindowForSearch();
  const auto session = workspace->searchService().findSession(number_);
  if (session && session->isRunning() && !deadlinePassed && !stopWaiting_) return std::nullopt;
  ToolOutcome outcome;
  writeSearchAnswer(outcome, environment_, *workspace, number_, paging_);
  return outcome;
}

// Ends the waiting, not the search: the flag makes the next poll answer with what there is by
// then.
void PendingSearch::cancel() {
  stopWaiting_ = true;
}

}  // namespace qv::mcp::detail
