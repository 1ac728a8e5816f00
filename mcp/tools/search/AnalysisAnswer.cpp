/*
 * Writes an analysis snapshot as the JSON an AI client reads: state and counts, caveats, top
 * groups, histogram and number summary. writeAnalysis does this inside an object its caller has
 * opened, either for an analysis of a search's stored results or, with allMatches, for one that
 * covered all matches; writeAnalysisAnswer wraps it into a complete tool answer. PendingAnalysis
 * keeps an analysis number and returns that same answer once the analysis ends or waiting stops.
 * The writers append to one JsonOut, and the size limits are compared with its whole text, so what
 * is written earlier leaves less room for what follows.
 */
#include "mcp/tools/search/AnalysisAnswer.h"

#include <cmath>

#include <fmt/format.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "documents/session/DocumentSession.h"
#include "mcp/tools/blocks/EvidenceRef.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/blocks/RecordReading.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/blocks/SearchNumbers.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "search/service/SearchService.h"
#include "sources/descriptor/SourceStillMatches.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::size_t kGroupPreviewBytes = 300;

// JSON has no notation for infinity or NaN, and a sum of very large values can overflow to
// infinity; null keeps the answer parsable.
void writeReal(JsonOut& out, std::string_view name, double value) {
  out.key(name);
  if (std::isfinite(value)) {
    out.real(value);
  } else {
    out.null();
  }
}

// Writes an evidenceRef the client can follow to the group's first record, or writes nothing when
// the record can no longer be reached as it was searched. The caller must have checked that
// entry.source is a valid index, since it is cast to unsigned here.
void writeGroupReference(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                         const qv::SourceRecord& source, const ResultEntry& entry, std::uint64_t searchId) {
  const auto documentId = static_cast<std::uint32_t>(source.documentId);
  // Events are referred to by event id and sequence, not by a position in a file, and just while
  // their document is still in the workspace. The return keeps an event from falling through to
  // the file checks below.
  if (source.event) {
    if (documentId != 0 && workspace.findEntry(documentId)) {
      out.key("evidenceRef");
      writeEventRef(out, environment, documentId, source.contentGeneration, entry.eventId, entry.eventSeq);
    }
    return;
  }
  const DocumentSession* document = documentId != 0 ? workspace.findEntryById(documentId) : nullptr;
  if (document && document->isOpen()) {
    // The offsets belong to the generation that was searched. In a log reloaded since, they could
    // point into another record, so the group gets no reference at all.
    if (document->generation() != source.contentGeneration) return;
    out.key("evidenceRef");
    writeRecordRef(out, environment, documentId, document->generation(), entry.recordStart, entry.lineStart);
    return;
  }
  // A source that is not open is referred to through the search, provided the file still has the
  // identity and size it had then. For an archive member the archive is checked, as the member has
  // no file of its own on disk.
  if (searchId != 0 && sourceStillMatches(source.isArchiveMember() ? source.archivePath : source.path,
                                          source.identity, source.size)) {
    out.key("evidenceRef");
    writeSearchedRecordRef(out, searchId, static_cast<std::uint32_t>(entry.source), entry.recordStart,
                           entry.lineStart);
  }
}

// The group's first record of an open log, read whole before its preview is sent: a value only its
// column's name marks is known then, while the group's keys are masked already and tell nothing.
void noteGroupRecord(Workspace& workspace, const qv::SourceRecord& source, const ResultEntry& entry) {
  const auto documentId = static_cast<std::uint32_t>(source.documentId);
  DocumentSession* document =
      !source.event && documentId != 0 ? workspace.findEntryById(documentId) : nullptr;
  if (!document || !document->isOpen() || document->generation() != source.contentGeneration) return;
  noteRecordSecrets(readRecordAt(*document, entry.recordStart));
}

// What the answer says about the search behind the analysis, gathered once so that the counts, the
// caveats and "complete" cannot contradict each other.
struct AnalysisFacts {
  std::uint64_t rowsAnalyzed = 0;
  std::uint64_t matches = 0;
  bool searchCompleteAndStored = false;
};

// Starts from the snapshot's own numbers and replaces them with those of the search's summary
// while the service still has one. With allMatches the snapshot's id is itself the search number,
// so that is the one looked up.
AnalysisFacts factsOf(Workspace& workspace, const AnalysisSnapshot& snapshot, bool allMatches,
                      std::uint64_t searchId) {
  AnalysisFacts facts;
  facts.rowsAnalyzed = snapshot.result.rowsSeen;
  facts.matches = snapshot.hitsDone;
  facts.searchCompleteAndStored = snapshot.complete;
  if (const auto summary = workspace.searchService().summaryText(allMatches ? snapshot.id : searchId)) {
    facts.matches = summary->totals.counters[scan::Counter::matches];
    // Both conditions are needed: a search can run to its end and still have stored just a part of
    // its matches.
    facts.searchCompleteAndStored = summary->state == SessionState::completed && !summary->truncated;
  }
  return facts;
}

// Puts into words why the groups may not add up to the matches. The array is written even when it
// is empty, so a client can take an empty "caveats" as nothing to report.
void writeCaveats(JsonOut& out, const AnalysisSnapshot& snapshot, const AnalysisFacts& facts,
                  bool allMatches) {
  const AnalysisResult& result = snapshot.result;
  out.key("caveats").beginArray();
  if (!facts.searchCompleteAndStored) {
    out.textValue(allMatches
                      ? "The search did not complete: the rows analyzed are the matches it reached."
                      : fmt::format("The search stored {} of its {} matches (or did not complete): the "
                                    "rows analyzed are the stored ones.",
                                    snapshot.storedHits, facts.matches));
  }
  if (snapshot.unreadable > 0) {
    out.textValue(fmt::format(
        "{} stored results could not be read again (their source closed or changed since the search).",
        snapshot.unreadable));
  }
  if (result.groupLimitReached) {
    out.textValue(fmt::format(
        "More than {} distinct keys: {} rows of further keys are counted in untrackedRows, not grouped.",
        kAnalysisKeyBound, result.rowsOverGroupLimit));
  }
  if (result.bucketLimitReached) {
    out.textValue(fmt::format("More than {} histogram buckets: {} rows are outside the histogram.",
                              kAnalysisBucketBound, result.rowsOverBucketLimit));
  }
  if (result.valuesOverRegexLimit > 0) {
    out.textValue(fmt::format("A regular expression could not decide {} rows (resource limit): in no group.",
                              result.valuesOverRegexLimit));
  }
  if (result.valuesWithSecrets > 0) {
    out.textValue(
        fmt::format("{} values held a secret of their record: masked in the keys, left out of the "
                    "number.",
                    result.valuesWithSecrets));
  }
  if (!snapshot.keyNames.empty() && result.rowsMissingKey > 0) {
    std::string list;
    if (snapshot.keyNames.size() >= 2) {
      // Bounded by both vectors, which keeps the index valid if they differ in length. Keys that
      // no row lacks are skipped: with 3 rows lacking level and 5 lacking user the list reads "3
      // without level, 5 without user".
      for (std::size_t key = 0; key < snapshot.keyNames.size() && key < result.rowsMissingEachKey.size();
           ++key) {
        if (result.rowsMissingEachKey[key] == 0) continue;
        list += fmt::format("{}{} without {}", list.empty() ? "" : ", ", result.rowsMissingEachKey[key],
                            utf16ToUtf8(snapshot.keyNames[key]));
      }
    }
    // With 100 rows analyzed and 8 of them lacking a key, the groups add up to 92. The same
    // subtraction gives groupedRecords in writeAnalysis, so the sentence and the member agree.
    out.textValue(fmt::format(
        "{} of the {} rows analyzed have no value for a key ({}) and are in no group: the groups add up to "
        "{} "
        "rows (groupedRecords), not to every row. There is no 'missing' group - search for those rows to see "
        "them.",
        result.rowsMissingKey, facts.rowsAnalyzed, list, facts.rowsAnalyzed - result.rowsMissingKey));
  }
  out.endArray();
}

// Returns true when the byte budget ended the list early. Groups and entries run in parallel:
// entry i is the first record of group i, and a group beyond the last entry is written without
// preview, source or reference.
bool writeTopGroups(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                    const AnalysisSnapshot& snapshot, bool allMatches, std::uint64_t searchId) {
  bool cut = false;
  out.key("top").beginArray();
  for (std::size_t index = 0; index < snapshot.result.groups.size(); ++index) {
    // Checked between groups, so a group is never cut in the middle; the last one written may
    // exceed the budget.
    if (out.text.size() > kAnalysisGroupBytes) {
      cut = true;
      break;
    }
    const AnalysisGroup& group = snapshot.result.groups[index];
    out.beginObject().key("key").beginArray();
    for (const std::u16string& value : group.keyValues) {
      // The analysis cut long values; which of them it cut, their length tells.
      const bool valueCut = group.truncated && value.size() >= kAnalysisKeyValueMax;
      out.string(valueCut ? protectedCutEnd(value) : value);
    }
    out.endArray().numberMember("count", group.count);
    if (group.truncated) out.boolMember("keyTruncated", true);
    if (snapshot.hasNumber) writeNumberSummary(out, group.number);
    if (index < snapshot.entries.size()) {
      const ResultEntry& entry = snapshot.entries[index];
      // Left out with allMatches, where the rows analyzed are not limited to the stored results
      // this index counts in.
      if (!allMatches) out.numberMember("firstResultIndex", entry.index);
      if (entry.source >= 0 && static_cast<std::size_t>(entry.source) < snapshot.sources.size())
        noteGroupRecord(workspace, snapshot.sources[static_cast<std::size_t>(entry.source)], entry);
      bool shortened = false;
      // The excerpt is made from the whole text and shortened afterwards. Cutting to 300 bytes
      // first could split a value so that protection no longer recognises it.
      out.member("preview",
                 prefixWithinUtf8Bytes(protectedExcerpt(entry.text), kGroupPreviewBytes, shortened));
      if (entry.source >= 0 && static_cast<std::size_t>(entry.source) < snapshot.sources.size()) {
        const qv::SourceRecord& source = snapshot.sources[static_cast<std::size_t>(entry.source)];
        out.member("source", source.displayName);
        writeGroupReference(out, environment, workspace, source, entry, searchId);
      }
    }
    out.endObject();
  }
  out.endArray();
  return cut;
}

// Returns true when the byte budget cut the buckets. That is separate from "truncated" in the
// object, which tells that the analysis itself reached its bucket limit; the caller reports the
// budget in a member of its own.
bool writeHistogram(JsonOut& out, const AnalysisSnapshot& snapshot) {
  const AnalysisResult& result = snapshot.result;
  bool cut = false;
  out.key("histogram")
      .beginObject()
      .numberMember("bucketSeconds", static_cast<std::uint64_t>(snapshot.bucket / 10'000'000));
  out.key("buckets").beginArray();
  for (const HistogramBucket& bucket : result.buckets) {
    if (out.text.size() > kAnalysisBucketBytes) {
      cut = true;
      break;
    }
    out.beginObject().textMember("start", formatIsoUtc(bucket.start)).numberMember("count", bucket.count);
    if (snapshot.hasNumber) writeNumberSummary(out, bucket.number);
    out.endObject();
  }
  out.endArray()
      .numberMember("undated", result.rowsWithoutTime)
      .boolMember("truncated", result.bucketLimitReached);
  out.numberMember("outside", result.rowsOverBucketLimit).endObject();
  return cut;
}

}  // namespace

void writeNumberSummary(JsonOut& out, const NumberSummary& summary) {
  out.key("number").beginObject().numberMember("count", summary.count);
  // Without a single number there is no minimum, maximum or average, and the average would divide
  // by zero. The counts of values that were no numbers or were missing are still written, so the
  // client sees why. Four values with the sum 30 give an average of 7.5.
  if (summary.count > 0) {
    writeReal(out, "sum", summary.sum);
    writeReal(out, "min", summary.min);
    writeReal(out, "max", summary.max);
    writeReal(out, "avg", summary.sum / static_cast<double>(summary.count));
  }
  out.numberMember("notNumbers", summary.notNumber).numberMember("missing", summary.missing).endObject();
}

// Adds members to an object the caller has opened and closes afterwards. An unfinished analysis
// gets its counts and a note and nothing more, so a client has to look at "state" before it reads
// groups or histogram.
void writeAnalysis(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                   const AnalysisSnapshot& snapshot, bool allMatches, std::uint64_t searchId) {
  const AnalysisResult& result = snapshot.result;
  const AnalysisFacts facts = factsOf(workspace, snapshot, allMatches, searchId);
  const std::uint64_t referenceSearch = allMatches ? snapshot.id : searchId;
  out.textMember("covers", allMatches ? "allMatches" : "storedResults");
  out.textMember("state", !snapshot.finished ? "running" : snapshot.cancelled ? "cancelled" : "completed");
  out.numberMember("rowsAnalyzed", facts.rowsAnalyzed).numberMember("stored", snapshot.storedHits);
  out.numberMember("matches", facts.matches);
  if (!allMatches) out.numberMember("unreadable", snapshot.unreadable);
  out.numberMember("mergedMatches", snapshot.repeats);
  // True when the figures cover every match: the search stored them all, none failed to be read
  // again, and no group or bucket limit was hit. Rows without a key and a list shortened by the
  // byte budget do not clear it; they are reported in members of their own.
  const bool complete = snapshot.finished && !snapshot.cancelled && facts.searchCompleteAndStored &&
                        snapshot.unreadable == 0 && !result.groupLimitReached && !result.bucketLimitReached;
  out.boolMember("complete", complete);
  // Returns before the caveats and groups, as the result is still changing and partial groups
  // could be taken for final ones.
  if (!snapshot.finished) {
    out.textMember("note", allMatches
                               ? "The search is still running - its analysis is ready when it has finished "
                                 "(varnek_get_search)."
                               : "Still analyzing - call varnek_aggregate again with this analysisId.");
    return;
  }
  writeCaveats(out, snapshot, facts, allMatches);
  out.key("keys").beginArray();
  for (const std::u16string& name : snapshot.keyNames) out.string(name);
  out.endArray();
  out.numberMember("groups", result.groupCount)
      .boolMember("groupsTruncated", result.groupLimitReached)
      .numberMember("untrackedRows", result.rowsOverGroupLimit)
      .numberMember("missingKey", result.rowsMissingKey)
      .numberMember("limitHits", result.valuesOverRegexLimit)
      .numberMember("otherRows", result.rowsOutsideTop);
  bool cut = false;
  // Without keys there are no groups to speak of, and an analysis by time or number alone leaves
  // these members out.
  if (!snapshot.keyNames.empty()) {
    out.numberMember("totalMatchedRecords", facts.matches)
        .numberMember("groupedRecords", facts.rowsAnalyzed - result.rowsMissingKey)
        .numberMember("missingKeyRecords", result.rowsMissingKey);
    out.key("missingKeyRecordsByKey").beginArray();
    for (std::size_t key = 0; key < snapshot.keyNames.size(); ++key) {
      // Counts as 0 when the result has no entry for the key, so the array has one element for
      // each key name.
      const std::uint64_t missing =
          key < result.rowsMissingEachKey.size() ? result.rowsMissingEachKey[key] : 0;
      out.beginObject().member("key", snapshot.keyNames[key]).numberMember("records", missing).endObject();
    }
    out.endArray();
    cut = writeTopGroups(out, environment, workspace, snapshot, allMatches, referenceSearch);
  }
  // writeHistogram stands on the left on purpose: with cut first, a group list that was cut would
  // short-circuit the expression and the histogram would never be written. Rows without a time are
  // enough to write it, so that "undated" is reported even when there is no bucket.
  if (!result.buckets.empty() || result.rowsWithoutTime > 0) cut = writeHistogram(out, snapshot) || cut;
  out.boolMember("truncatedByResponseBudget", cut);
  if (snapshot.hasNumber) writeNumberSummary(out, result.number);
}

// Passes false for allMatches, as an analysis with its own number reads the stored results of the
// search given here. The outcome is replaced whole.
void writeAnalysisAnswer(ToolOutcome& outcome, const InvestigationEnvironment& environment,
                         Workspace& workspace, const AnalysisSnapshot& snapshot, std::uint64_t searchId) {
  JsonOut out;
  out.beginObject().numberMember("analysisId", snapshot.id).numberMember("searchId", searchId);
  writeAnalysis(out, environment, workspace, snapshot, false, searchId);
  out.endObject();
  outcome = setToolResult(std::move(out.text));
}

// Takes the environment by value because the object outlives the call that made it. Of the
// analysis it keeps the number alone, so it holds no pointer into the service between polls.
PendingAnalysis::PendingAnalysis(InvestigationEnvironment environment, std::uint64_t analysis,
                                 std::uint32_t waitMs)
    : PendingTool(waitMs), environment_(std::move(environment)), analysis_(analysis) {}

// An empty optional means keep waiting. Workspace and snapshot are looked up anew at each poll, as
// the window may close or the analysis be dropped in between; both end the wait with an error
// instead of letting it run to the deadline.
std::optional<ToolOutcome> PendingAnalysis::poll(Workspace* workspace, bool deadlinePassed) {
  if (!workspace)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"No Varnek window is running: there are no searches to analyze.");
  SearchService& service = workspace->searchService();
  const std::optional<AnalysisSnapshot> snapshot = service.analysisTaskSnapshot(analysis_);
  if (!snapshot) {
    return makeToolError(
        ToolErrorCategory::NotFound,
        utf8ToUtf16(fmt::format("Analysis {} is no longer kept - run varnek_aggregate again.", analysis_)));
  }
  // After the deadline or a cancel the answer is written from an unfinished snapshot: the client
  // gets the state "running" and the analysisId to ask again with.
  if (!snapshot->finished && !deadlinePassed && !stopWaiting_) return std::nullopt;
  ToolOutcome outcome;
  writeAnalysisAnswer(outcome, environment_, *workspace, *snapshot, service.searchOfAnalysis(analysis_));
  return outcome;
}

// Sets a flag and leaves the analysis in the service running; the next poll sees it and answers
// with whatever state has been reached.
void PendingAnalysis::cancel() {
  stopWaiting_ = true;
}

}  // namespace qv::mcp::detail
